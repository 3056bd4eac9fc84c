#include "platform/printing.h"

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
}  // namespace

void setPrinterFactory(std::function<std::unique_ptr<QPrinter>()> factory) { installedFactory() = std::move(factory); }

bool printLines(const QStringList& lines) {
  std::unique_ptr<QPrinter> printer;
  if (installedFactory()) {
    printer = installedFactory()();
  } else if (!QPrinterInfo::defaultPrinter().isNull()) {
    printer = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter());
  }
  if (!printer) return false;
  QPainter painter;
  if (!painter.begin(printer.get())) return false;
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

}  // namespace zumirel::platform
