// Printing lines of text on the default printer with its defaults.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPrinter;

namespace zumirel::platform {

// Prints `lines` on one page of the default printer, right to left, and ends the document
// so that it prints at once. Returns false, silently, when there is no printer or it
// refuses the job.
bool printLines(const QStringList& lines);

// Tests print into a file: the factory gives the printer to use (null: none).
void setPrinterFactory(std::function<std::unique_ptr<QPrinter>()> factory);

}  // namespace zumirel::platform
