#include "platform/msgbox.h"

#include <QApplication>
#include <QMessageBox>

namespace zumirel::platform {

namespace {

MsgBoxHandler& installedHandler() {
  static MsgBoxHandler handler;
  return handler;
}

bool hasRightToLeftText(const QString& text) {
  for (QChar c : text) {
    if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL) return true;
  }
  return false;
}

}  // namespace

void setMsgBoxHandler(MsgBoxHandler handler) { installedHandler() = std::move(handler); }

MsgAnswer msgBox(const QString& text, const QString& title, MsgButtons buttons, MsgIcon icon) {
  if (installedHandler()) return installedHandler()(MsgBoxRequest{text, title, buttons, icon});

  QMessageBox box;
  box.setWindowTitle(title);
  box.setText(text);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  if (hasRightToLeftText(text) || hasRightToLeftText(title)) box.setLayoutDirection(Qt::RightToLeft);
  switch (icon) {
    case MsgIcon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case MsgIcon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case MsgIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case MsgIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case MsgIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
  }
  if (buttons == MsgButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  return MsgAnswer::Ok;
}

}  // namespace zumirel::platform
