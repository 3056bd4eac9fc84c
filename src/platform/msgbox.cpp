#include "platform/msgbox.h"

#include "platform/stage.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTranslator>
#include <QWindow>

namespace zumirel::platform {

namespace {

MsgBoxHandler& installedHandler() {
  static MsgBoxHandler handler;
  return handler;
}

// Owned by the application, so that it goes with it.
QPointer<QTranslator>& arabicButtons() {
  static QPointer<QTranslator> translator;
  return translator;
}

bool hasRightToLeftText(const QString& text) {
  for (QChar c : text) {
    if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL) return true;
  }
  return false;
}

}  // namespace

void setMsgBoxHandler(MsgBoxHandler handler) { installedHandler() = std::move(handler); }

bool loadArabicStandardButtons(const QString& folder) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_ar"), from)) return false;
  unloadArabicStandardButtons();
  // The translation says Arabic is written right to left, which would turn every screen
  // over; setting the application's direction explicitly keeps them as they are.
  QGuiApplication::setLayoutDirection(QGuiApplication::layoutDirection());
  if (!QCoreApplication::installTranslator(translator.get())) return false;
  translator->setParent(app);
  arabicButtons() = translator.release();
  return true;
}

bool standardButtonsSpeakArabic() { return !arabicButtons().isNull(); }

void unloadArabicStandardButtons() {
  if (QTranslator* translator = arabicButtons().data()) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
  arabicButtons() = nullptr;
}

std::unique_ptr<QMessageBox> makeMsgBox(const MsgBoxRequest& request) {
  auto box = std::make_unique<QMessageBox>();
  box->setWindowTitle(request.title);
  box->setText(request.text);
  box->setWindowFlag(Qt::WindowStaysOnTopHint);
  if (hasRightToLeftText(request.text) || hasRightToLeftText(request.title) || standardButtonsSpeakArabic())
    box->setLayoutDirection(Qt::RightToLeft);
  switch (request.icon) {
    case MsgIcon::None:
      box->setIcon(QMessageBox::NoIcon);
      break;
    case MsgIcon::Error:
      box->setIcon(QMessageBox::Critical);
      break;
    case MsgIcon::Question:
      box->setIcon(QMessageBox::Question);
      break;
    case MsgIcon::Warning:
      box->setIcon(QMessageBox::Warning);
      break;
    case MsgIcon::Information:
      box->setIcon(QMessageBox::Information);
      break;
  }
  if (request.buttons == MsgButtons::YesNo) {
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::Yes);
  } else {
    box->setStandardButtons(QMessageBox::Ok);
  }
  return box;
}

MsgAnswer msgBox(const QString& text, const QString& title, MsgButtons buttons, MsgIcon icon) {
  const MsgBoxRequest request{text, title, buttons, icon};
  if (installedHandler()) return installedHandler()(request);

  const std::unique_ptr<QMessageBox> box = makeMsgBox(request);
  // It belongs to the stage the child looks at, so that a window manager keeps it in front
  // of that stage (not parented: the stage may close while the box waits).
  if (QWidget* stage = frontStage()) {
    box->winId();
    if (box->windowHandle()) box->windowHandle()->setTransientParent(stage->windowHandle());
  }
  const int pressed = box->exec();
  if (buttons == MsgButtons::YesNo) return pressed == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
  return MsgAnswer::Ok;
}

}  // namespace zumirel::platform
