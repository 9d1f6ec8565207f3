// LevelLayer: the level map — pages of 16 level buttons swiped sideways, with the hearts and
// the time to the next life, coins, the star total and the map's buttons.
#pragma once

#include <string>
#include <vector>

#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/LayoutReader.h"
#include "engine/Node.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "popups/CoinsDisplay.h"

class LevelLayer : public engine::Layer,
                   public engine::TargetedTouchHandler,
                   public engine::LayoutSelectorResolver,
                   public engine::LayoutMemberBinder,
                   public engine::LayoutLoadListener,
                   public CoinsDisplay {
 public:
  static constexpr int kLevelButtons = 401;  // levels 1 to 401; above 400 none is ever open
  static constexpr int kLastLevel = 400;
  static constexpr int kPerPage = 16;
  static constexpr int kPageCount = 26;
  static constexpr int kHighlightTag = 10001;
  static constexpr int kIndicatorTag = 1002;
  static constexpr int kPopupDepth = 50;
  static constexpr int kMessageDepth = 100;
  static constexpr float kTapSlop = 13;
  static constexpr float kSwipeDistance = 50;
  static constexpr double kPageScrollSeconds = 0.2;
  static constexpr int kChallengeFromLevel = 50;
  static constexpr const char* kVersion = "1.14.3";
  // The class name its layout gives the map layer.
  static constexpr const char* kClassName = "LevelLayer";

  // The map layer (null, logged, when its layout is missing) and a scene holding it.
  static engine::RefPtr<LevelLayer> getLayer();
  static engine::RefPtr<engine::Scene> scene();

  // A layer as wide as all pages, the scroll view's container.
  engine::RefPtr<engine::Layer> getContainLayer();
  // The button of level i + 1: its picture wrapped in a node that knows its event number i.
  engine::RefPtr<engine::Node> getSpriteByLevel(int i);
  void addPageSprite(int page);
  void removePageSprite(int page);
  // Turns a page by the finger's travel (dx < 0: next page) and scrolls there.
  void adjustScrollView(float dx, bool animated = true);
  void setCurPageBall();
  void onTimeTick(float dt);
  void updateCoins() override;
  void showToast(const std::string& text, double seconds);
  void onToastDismiss(engine::Node* node);
  void onButtonClicked(engine::Node* sender, engine::ControlEvent event);
  // A level button pressed (type 0), released (type 1) or let go (other types); null: no button.
  void touchEventAction(engine::Node* button, int type);

  // Set when the main menu's start opened the map.
  void setOpenedFromMenu(bool fromMenu) { m_openedFromMenu = fromMenu; }
  bool isOpenedFromMenu() const { return m_openedFromMenu; }

  int getCurPage() const { return m_nCurPage; }
  int getStarTotal() const { return m_starTotal; }
  engine::Node* getContainer() const { return m_container.get(); }
  engine::Node* getLevels() const { return levels.get(); }
  engine::Node* getLayerButtons() const { return layerButtons.get(); }
  engine::Label* getLeftTimeLabel() const { return lbLeftTime.get(); }
  engine::Node* getHearts() const { return layerHearts.get(); }
  engine::Label* getUpLabel() const { return lbUp.get(); }

  void onEnter() override;
  void onExit() override;
  bool onTouchBegan(engine::Touch* touch) override;
  void onTouchMoved(engine::Touch* touch) override;
  void onTouchEnded(engine::Touch* touch) override;
  void onTouchCancelled(engine::Touch* touch) override;

  engine::ControlHandler onResolveControlSelector(engine::Node* target, const std::string& selector) override;
  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;
  void onNodeLoaded(engine::Node* node) override;

 private:
  friend struct engine::LayoutLoader<LevelLayer>;
  LevelLayer() = default;
  // The map's music, the ad, the back key and the level pictures.
  void enterMap();
  // The top bar: its buttons, coins, lives clock, stars and version.
  void fillTopBar();
  // The scrolling pages of level buttons, opened at the current level's page.
  void buildPages();
  // The "new" badge and the community button where this build does not offer them.
  void hideUnofferedEntries();
  void collectMapButtons();
  void setUpChallengeEntry();
  // The level button under a world point, or null.
  engine::Node* levelButtonAt(engine::Vec2 world) const;
  void openLevel(int n);

  engine::RefPtr<engine::Node> levels, layerButtons, layerHearts;
  engine::RefPtr<engine::Label> lbCoins, lbLeftTime, lbStars, lbVersion, lbUp;
  engine::RefPtr<engine::Sprite> iconNew;

  int m_nCurPage = 0;
  int pageCount = kPageCount;
  int m_starTotal = 0;
  engine::RefPtr<engine::ScrollView> m_scrollView;
  engine::RefPtr<engine::Layer> m_container;
  engine::Vec2 m_touchStart;
  engine::Vec2 m_offsetAtStart;
  std::vector<engine::RefPtr<engine::ControlButton>> m_mapButtons;
  engine::WeakPtr<engine::ControlButton> m_activeButton;
  std::vector<engine::WeakPtr<engine::Node>> m_levelSprites;
  int m_backKey = -1;
  bool m_openedFromMenu = false;
};

