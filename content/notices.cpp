// The sources and licences of everything in the sample content, written beside it.
#include "sections.h"
#include "writer.h"

namespace content {

void WriteNotices(Writer& out) {
  out.text(QStringLiteral("SOURCES.txt"), QStringLiteral(
      "Zumirel sample content\n"
      "======================\n"
      "\n"
      "Every file in this folder was drawn, spoken or written by the Zumirel content builder.\n"
      "It stands in for the product CD's own content, so that the programs can be run and tested\n"
      "anywhere. The builder used these openly licensed sources:\n"
      "\n"
      "- Amiri and Amiri Quran fonts (Debian package fonts-hosny-amiri), SIL Open Font License 1.1.\n"
      "- Noto Naskh Arabic (fonts-noto-core), SIL Open Font License 1.1.\n"
      "- Noto Color Emoji (fonts-noto-color-emoji), SIL Open Font License 1.1; the emoji artwork\n"
      "  is drawn from that font.\n"
      "- DejaVu Sans (fonts-dejavu-core), Bitstream Vera / DejaVu licence.\n"));
}

}  // namespace content
