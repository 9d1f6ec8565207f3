// GetCoinsLayout: the coin shop. It leaves as soon as it is shown and hands over to the daily
// tasks, where coins are earned.
#pragma once

#include "engine/Label.h"
#include "popups/PopupLayer.h"

class GetCoinsLayout : public PopupLayer {
 public:
  static constexpr const char* kRegistrationName = "GetCoinsLayout";
  static constexpr int kDailyTasksDepth = 200;

  static engine::RefPtr<GetCoinsLayout> getLayer();

  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;

 protected:
  engine::Node* buttonContainer() const override { return nodes.get(); }
  void onLayoutLoaded() override;
  void onShown() override;

 private:
  friend struct engine::LayoutLoader<GetCoinsLayout>;
  GetCoinsLayout() = default;

  engine::RefPtr<engine::Node> nodes;
  engine::RefPtr<engine::Label> lbInfo, lbBottom;
};


// Opens the daily tasks over `parent` at z-order `depth`.
void openDailyTasks(engine::Node* parent, int depth);
