#include "platform/flash_player.h"

#include "platform/paths.h"

#include <QLibrary>

namespace platform {

namespace {

FlashPlayerFactory& Factory() {
  static FlashPlayerFactory factory;
  return factory;
}

QString& ModuleFolder() {
  static QString folder;
  return folder;
}

// The one entry point of the player module.
using CreateFunction = FlashPlayer* (*)(QWidget* parent, const QString& runtimeFolder);

}  // namespace

void SetFlashPlayerFactory(FlashPlayerFactory factory) { Factory() = std::move(factory); }

void SetFlashModuleFolder(const QString& folder) { ModuleFolder() = folder; }

std::unique_ptr<FlashPlayer> CreateFlashPlayer(QWidget* parent, QString* why) {
  if (Factory()) return Factory()(parent);
  const QString folder = ModuleFolder().isEmpty() ? ProgramFolder() : WithTrailingSeparator(ModuleFolder());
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

}  // namespace platform
