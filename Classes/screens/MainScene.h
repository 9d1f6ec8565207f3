// MainScene: the main menu — start, feedback, settings and the "more games" offer.
#pragma once

#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/LayoutReader.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

class MainScene : public engine::Layer,
                  public engine::LayoutSelectorResolver,
                  public engine::LayoutMemberBinder,
                  public engine::LayoutLoadListener {
 public:
  // Menu item tags.
  enum Item { kStart = 0, kFeedback = 1, kSettings = 2, kMore = 3 };
  // The "showRate" value from which the "more" item shows.
  static constexpr int kShowMoreFrom = 20;
  // The class name its layout gives the menu layer.
  static constexpr const char* kClassName = "MainScene";
  static constexpr const char* kLayoutFile = "MainScene.ccbi";

  // A scene holding the menu read from "MainScene.ccbi".
  static engine::RefPtr<engine::Scene> scene();
  // The menu layer alone (null, logged, when its layout is missing).
  static engine::RefPtr<MainScene> create();
  // The pictures the menu shows, as its layout names them (the layout is read once and kept).
  static std::vector<std::string> picturesShown();

  // Has GameData's catalogue read now instead of at its first use (runs that want it in place).
  static void initLevels();
  // Fills GameData's share texts once per process; the menu does this as it loads.
  static void initShares();

  void onMenuClicked(engine::Node* item);

  engine::MenuHandler onResolveMenuItemSelector(engine::Node* target, const std::string& selector) override;
  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;
  void onNodeLoaded(engine::Node* node) override;

  engine::Menu* getMenu() const { return menu.get(); }
  engine::Label* getMoreLabel() const { return lbMore.get(); }
  engine::Label* getFeedbackLabel() const { return lbFeedback.get(); }

 private:
  friend struct engine::LayoutLoader<MainScene>;
  MainScene() = default;
  bool onBackKey();
  // Centres the feedback item when the more item beside it is hidden.
  void centreLowerRow();

  engine::RefPtr<engine::Menu> menu;
  engine::RefPtr<engine::Label> lbStart, lbFeedback, lbMore;
  engine::RefPtr<engine::Sprite> logo;
};
