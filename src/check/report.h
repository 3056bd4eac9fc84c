// The report of a check, for people (grouped by screen) and for tools (JSON).
#pragma once

#include "check/findings.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace zumirel::check {

struct Report {
  QString folder;                 // the content folder checked
  int checked = 0;                // files and steps checked
  std::vector<Finding> findings;  // in screen order
};

QString reportText(const Report& report);
QByteArray reportJson(const Report& report);

}  // namespace zumirel::check
