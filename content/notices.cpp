// The sources and licences of everything in the sample content, written beside it.
#include "sections.h"
#include "writer.h"

namespace zumirel::content {

// Nothing here is gathered from the drawing or speech code, so the list has to be kept in step by
// hand: a new font, voice or tool needs its own entry. The DejaVu Sans entry, for instance, covers
// the title in mainMenuBackground and the small digits of the numbers lesson, and the SoX entry
// covers the click made in writeNumberSounds. The text is the same on every run, even when main
// warns that a font is missing and another stands in.
void writeNotices(Writer& out) {
  // The quoted pieces are joined into one string at compile time, with nothing put between them.
  // Each piece therefore carries its own line end, and one left without it would run into the next
  // line of the notice.
  out.text(
      QStringLiteral("SOURCES.txt"),
      QStringLiteral("Zumirel sample content\n"
                     "======================\n"
                     "\n"
                     "Every file in this folder was drawn, spoken or written by the Zumirel content builder.\n"
                     "It stands in for the product CD's own content, so that the programs can be run and tested\n"
                     "anywhere. The builder used these openly licensed sources:\n"
                     "\n"
                     "- Amiri and Amiri Quran fonts (Debian package fonts-hosny-amiri), SIL Open Font License 1.1:\n"
                     "  titles, captions, the letters and numerals and the written words of the lessons.\n"
                     "- Noto Naskh Arabic (fonts-noto-core), SIL Open Font License 1.1: the words under the\n"
                     "  pictures of the letters lesson, with the letter marked in colour.\n"
                     "- Noto Color Emoji (fonts-noto-color-emoji), SIL Open Font License 1.1; the emoji artwork\n"
                     "  (button symbols, the pictures of the example words, the apple) is drawn from that font.\n"
                     "  The image sources of the Noto Emoji project are under the Apache License 2.0.\n"
                     "- DejaVu Sans (fonts-dejavu-core), Bitstream Vera / DejaVu licence.\n"
                     "- espeak-ng (Debian packages espeak-ng and espeak-ng-data), a program under the GNU\n"
                     "  General Public License version 3 or later, with its Arabic voice \"ar\": it speaks\n"
                     "  the letter names, the example words and the numbers from vowelled text. The builder\n"
                     "  only runs it; the recordings it makes are this content's own, and espeak-ng's licence\n"
                     "  does not extend to them.\n"
                     "- SoX (Debian package sox), a program under the GNU General Public License version 2\n"
                     "  or later: it makes the counting click from a synthesised tone.\n"
                     "\n"
                     "The word lists of the letters and numbers lessons (the builder's data/letters.tsv\n"
                     "and data/numbers.tsv) and every drawing besides the fonts and emoji were made for\n"
                     "Zumirel.\n"));
}

}  // namespace zumirel::content
