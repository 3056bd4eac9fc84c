#include "platform/printing.h"

#include "platform/fonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>
#include <QTextOption>
#include <QTransform>

namespace zumirel::platform {

namespace {

std::function<std::unique_ptr<QPrinter>()>& installedFactory() {
  static std::function<std::unique_ptr<QPrinter>()> factory;
  return factory;
}

// Lays `layout` out as one right to left paragraph `width` wide, wrapped at word ends,
// each line's right edge at the right margin (absolute: no direction mirrors it). Returns
// its height.
qreal layOutParagraph(QTextLayout& layout, qreal width) {
  QTextOption option(Qt::AlignRight | Qt::AlignAbsolute);
  option.setTextDirection(Qt::RightToLeft);
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  qreal height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout.endLayout();
  return height;
}

// Draws each line of `shown` once more, unseen, in the Arabic text font over the shown
// line: in a PDF file the joined forms of a Quran font stand for no characters, this
// font's do, so the file keeps the words for search and copy.
void drawHiddenText(QPainter& painter, const QTextLayout& shown, qreal top) {
  QFont font(mappedFontFamily(QStringLiteral("Simplified Arabic")));
  font.setPointSizeF(shown.font().pointSizeF());
  painter.save();
  painter.setPen(Qt::transparent);
  for (int i = 0; i < shown.lineCount(); ++i) {
    const QTextLine line = shown.lineAt(i);
    QTextLayout words(shown.text().mid(line.textStart(), line.textLength()).trimmed(), font, painter.device());
    QTextOption oneLine(Qt::AlignLeft | Qt::AlignAbsolute);
    oneLine.setTextDirection(Qt::RightToLeft);
    oneLine.setWrapMode(QTextOption::NoWrap);
    words.setTextOption(oneLine);
    words.beginLayout();
    QTextLine hidden = words.createLine();
    words.endLayout();
    if (!hidden.isValid() || hidden.naturalTextWidth() <= 0) continue;
    const QRectF place = line.naturalTextRect();
    QTransform fit;
    fit.translate(place.left(), top + line.y() + line.ascent() - hidden.ascent());
    fit.scale(place.width() / hidden.naturalTextWidth(), 1);
    painter.setTransform(fit);
    words.draw(&painter, QPointF(-hidden.naturalTextRect().left(), 0));
  }
  painter.restore();
}

// Draws `text` as one paragraph from `top`: one text layout, so that the letters keep
// their joins and every mark stays on its letter. With `hiddenText`, the words go unseen
// beneath it, for a PDF file. Returns the height it took, one line for an empty text.
qreal drawParagraph(QPainter& painter, const QString& text, const QFont& font, qreal width, qreal top,
                    bool hiddenText) {
  QTextLayout layout(text, font, painter.device());
  const qreal height = layOutParagraph(layout, width);
  if (hiddenText) drawHiddenText(painter, layout, top);
  layout.draw(&painter, QPointF(0, top));
  return std::max(height, QFontMetricsF(font, painter.device()).lineSpacing());
}

// The lines on one page, one paragraph each; false when the printer cannot be painted on
// or does not take the page. A PDF file gets the hidden words too; paper needs only the
// ink (and a printer's driver might show what is unseen).
bool paintLines(QPrinter& printer, const QStringList& lines, const QFont& font) {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const bool pdfFile = printer.outputFormat() == QPrinter::PdfFormat;
  const qreal width = painter.viewport().width();
  qreal y = 0;
  for (const QString& line : lines) y += drawParagraph(painter, line, font, width, y, pdfFile);
  return painter.end();
}

// Names tried in a folder before giving up: more files of one name than this are not
// the user's but a fault.
constexpr int kNamesTried = 1000;

}  // namespace

void setPrinterFactory(std::function<std::unique_ptr<QPrinter>()> factory) { installedFactory() = std::move(factory); }

PrintOutcome printLines(const QStringList& lines, const QFont& font) {
  std::unique_ptr<QPrinter> printer;
  if (installedFactory()) {
    printer = installedFactory()();
  } else {
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (!printers.isEmpty()) {
      const QPrinterInfo chosen =
          QPrinterInfo::defaultPrinter().isNull() ? printers.front() : QPrinterInfo::defaultPrinter();
      printer = std::make_unique<QPrinter>(chosen);
    }
  }
  if (!printer) return PrintOutcome::NoPrinter;
  return paintLines(*printer, lines, font) ? PrintOutcome::Printed : PrintOutcome::Failed;
}

QString savePdfIn(const QString& folder, const QString& baseName, const QStringList& lines, const QFont& font) {
  if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
  const QDir dir(folder);
  for (int n = 1; n <= kNamesTried; ++n) {
    const QString name =
        n == 1 ? baseName + QStringLiteral(".pdf") : QStringLiteral("%1 (%2).pdf").arg(baseName).arg(n);
    const QString path = QDir::cleanPath(dir.absoluteFilePath(name));
    // Made here, only when no file (nor link) has the name, so nothing is replaced even
    // when a file of that name appears meanwhile; the printer then writes into it.
    QFile claim(path);
    if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) continue;
      return {};
    }
    claim.close();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(baseName);
    if (paintLines(printer, lines, font) && QFileInfo(path).size() > 0) return path;
    QFile::remove(path);
    return {};
  }
  return {};
}

}  // namespace zumirel::platform
