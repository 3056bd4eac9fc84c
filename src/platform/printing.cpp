#include "platform/printing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextOption>

namespace zumirel::platform {

namespace {

std::function<std::unique_ptr<QPrinter>()>& installedFactory() {
  static std::function<std::unique_ptr<QPrinter>()> factory;
  return factory;
}

// The lines on one page, right to left; false when the printer cannot be painted on or
// does not take the page.
bool paintLines(QPrinter& printer, const QStringList& lines) {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  painter.setLayoutDirection(Qt::RightToLeft);
  const QRectF page = painter.viewport();
  const int lineHeight = QFontMetrics(painter.font(), painter.device()).lineSpacing();
  QTextOption option(Qt::AlignRight | Qt::AlignTop);
  option.setTextDirection(Qt::RightToLeft);
  option.setWrapMode(QTextOption::WordWrap);
  qreal y = 0;
  for (const QString& line : lines) {
    const QRectF box(0, y, page.width(), page.height() - y);
    const QRectF used = painter.boundingRect(box, line.isEmpty() ? QStringLiteral(" ") : line, option);
    painter.drawText(box, line, option);
    y += std::max<qreal>(lineHeight, used.height());
  }
  return painter.end();
}

// Names tried in a folder before giving up: more files of one name than this are not
// the user's but a fault.
constexpr int kNamesTried = 1000;

}  // namespace

void setPrinterFactory(std::function<std::unique_ptr<QPrinter>()> factory) { installedFactory() = std::move(factory); }

PrintOutcome printLines(const QStringList& lines) {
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
  return paintLines(*printer, lines) ? PrintOutcome::Printed : PrintOutcome::Failed;
}

QString savePdfIn(const QString& folder, const QString& baseName, const QStringList& lines) {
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
    if (paintLines(printer, lines) && QFileInfo(path).size() > 0) return path;
    QFile::remove(path);
    return {};
  }
  return {};
}

}  // namespace zumirel::platform
