// Printing lines of Arabic text on the default printer with its page defaults, or into a
// PDF file.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPrinter;

namespace zumirel::platform {

enum class PrintOutcome {
  Printed,
  NoPrinter,  // the system knows no printer
  Failed,     // the printer refused the job or the printing failed
};

// Prints `lines` in `font` on one page of the default printer (the first printer when none
// is the default) and ends the document so that it prints at once. Each line is a right to
// left paragraph standing at the right margin; one wider than the page wraps onto further
// lines at word ends.
PrintOutcome printLines(const QStringList& lines, const QFont& font);

// Writes `lines` as printLines lays them out into a new PDF file in `folder` (made when
// missing): `baseName`.pdf, or `baseName` (2).pdf, (3)... when that name is taken; a file
// that is there is never replaced. Returns the full path of the file written, or an empty
// string when the folder or the file cannot be written (nothing is left behind then).
QString savePdfIn(const QString& folder, const QString& baseName, const QStringList& lines, const QFont& font);

// Tests print into a file: the factory gives the printer to use (null: none).
void setPrinterFactory(std::function<std::unique_ptr<QPrinter>()> factory);

}  // namespace zumirel::platform
