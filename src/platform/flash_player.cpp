#include "platform/flash_player.h"

#include "platform/paths.h"

#include <QLibrary>

namespace zumirel::platform {

namespace {

FlashPlayerFactory& installedFactory() {
  static FlashPlayerFactory factory;
  return factory;
}

QString& moduleFolder() {
  static QString folder;
  return folder;
}

// The one entry point of the player module.
using CreateFunction = FlashPlayer* (*)(QWidget* parent, const QString& runtimeFolder);

}  // namespace

void setFlashPlayerFactory(FlashPlayerFactory factory) { installedFactory() = std::move(factory); }

bool flashPlayerReplaced() { return bool(installedFactory()); }

void setFlashModuleFolder(const QString& folder) { moduleFolder() = folder; }

std::unique_ptr<FlashPlayer> createFlashPlayer(QWidget* parent, QString* why) {
  if (installedFactory()) return installedFactory()(parent);
  const QString folder = moduleFolder().isEmpty() ? programFolder() : withTrailingSeparator(moduleFolder());
  static QLibrary module;
  if (!module.isLoaded()) {
    module.setFileName(folder + QStringLiteral("libzumirel-flash.so"));
    if (!module.load()) {
      if (why) *why = module.errorString();
      return nullptr;
    }
  }
  auto create = reinterpret_cast<CreateFunction>(module.resolve("zumirel_create_flash_player"));
  if (!create) {
    if (why) *why = module.errorString();
    return nullptr;
  }
  return std::unique_ptr<FlashPlayer>(create(parent, folder + QStringLiteral("ruffle/")));
}

}  // namespace zumirel::platform
