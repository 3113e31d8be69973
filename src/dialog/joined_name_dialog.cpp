#include "dialog/joined_name_dialog.hpp"

#include <string>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "masterdata/master_data_manager.hpp"
#include "masterdata/text_format.hpp"

namespace Dialog {
namespace {
// Float steps of 1/60 s fall a little short of whole seconds: a plate for 3 s would otherwise stay
// a frame longer.
constexpr float kSlack = 1e-4f;
}  // namespace

void JoinedNameDialog::SetName(int joinedNameId, float destroyTimer) {
  lifeTime = destroyTimer;
  std::string name = MasterData::GetText("animal" + std::to_string(joinedNameId));
  std::string line = MasterData::FormatText(MasterData::GetText("message1"), name);
  if (JoinedText) JoinedText->setText(line);
  else engine::Log::error(gameObject()->path() + ": JoinedNameDialog.JoinedText is not set");
}

void JoinedNameDialog::update() {
  lifeTime -= world().time().deltaTime;
  if (lifeTime <= kSlack) world().destroy(gameObject());
}

}  // namespace Dialog

PAWPARADE_REGISTER_COMPONENT(Dialog::JoinedNameDialog, "Dialog.JoinedNameDialog");
