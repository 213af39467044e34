#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "framework/VantelUserSettings.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelImageAutoUnload.h"
#include "presentation/gui/VantelText.h"
#include "screens/FrontEndScreen.h"
#include "screens/TorvalenGUIButton.h"

class Options;

// One row of the options screen: its title, a field with the value (a bar
// or a text), the highlight of the selected row and the two arrows that
// change the value. Holding an arrow key repeats after a short wait.
class OptionRow {
public:
  static constexpr float RepeatTime = 0.125f;
  static constexpr float HoldTime = 0.5f;

  OptionRow(Options& owner, int index, VantelLocalizedStrings::Enum titleID, const char* barTexture,
            VantelLocalizedStrings::Enum valueID);

  void show(bool show);
  // Mouse hover and held arrow keys; dt on the menu clock.
  void update(float dt);
  void setSelected(bool selected);
  bool isSelected() const { return selected; }
  // The bar shows `value` (0..1) of its width.
  void setValue(float value);
  float getValue() const { return value; }
  void setValueText(const char* text);
  bool hasBar() const { return bar.texture != nullptr; }

  Options& owner;
  int index;
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> field{51};
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> highlight{50};
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> bar{52};
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy> title{100};
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy> valueText{100};
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelDynamicTextProviderPolicy> dynamicValueText{100};
  TorvalenGUIButton leftArrow{100};
  TorvalenGUIButton rightArrow{100};
  int leftShown = 0, leftHidden = 0, rightShown = 0, rightHidden = 0;
  float value = 0.0f;
  float minimum = 0.0f;
  float repeatTimer = RepeatTime;
  float holdTimer = HoldTime;

private:
  bool selected = false;
  bool usesValueText = false;
  bool usesDynamicText = false;
};

// The options screen, from the main menu or from the pause menu: resolution,
// gamma, quality, music and effects volume, language. Gamma, volumes and
// language preview at once; OK applies everything and writes game.cfg, back
// leaves without applying and undoes the previews.
class Options : public FrontEndScreen {
public:
  enum LocalState { Hidden = 0, Shown = 1, ShownInGame = 2 };
  enum Row { Resolution = 0, Gamma, Quality, MusicVolume, EffectsVolume, Language, RowCount };
  static const float Step; // one segment of a bar: 1 / Vantel::NumOptionsBarParts

  // `saveSettings` writes the applied settings to game.cfg.
  explicit Options(std::function<void()> saveSettings);
  ~Options() override;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  void selectNext();
  void selectPrevious();
  void selectRow(OptionRow* row);
  OptionRow& row(Row r) { return *rows[std::size_t(r)]; }
  int getCurrentRow() const { return currentRow; }
  // The settings the screen shows and OK applies.
  VantelUserSettings pending;
  // Apply the pending settings, write them and leave; leave without: back
  // to the pause menu in a running game, else to the main menu.
  void applyAndLeave();
  static void leave();

  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> background{20};
  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> box{30};
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy> title{100};
  std::vector<std::unique_ptr<OptionRow>> rows;
  TorvalenGUIButton backButton{100};
  TorvalenGUIButton okButton{100};
  int backShown = 0, backHidden = 0, okShown = 0, okHidden = 0;

protected:
  void enterLocalState(int n) override;

private:
  void addRow(VantelLocalizedStrings::Enum titleID, const char* barTexture,
              VantelLocalizedStrings::Enum valueID);
  void refreshFromSettings();
  void showScreen(bool show);
  void onFrame(float dt);

  std::function<void()> saveSettings;
  int currentRow = 0;
  int upHeldLastFrame = 0;
  int downHeldLastFrame = 0;
};

// The actions of the rows' arrows and the two buttons.
class SwitchResolutionsAction : public VantelActionBase {
public:
  SwitchResolutionsAction(OptionRow& row, bool next) : row(row), next(next) {}
  void executeAction() override;
  OptionRow& row;
  bool next;
};

class AddPercentageAction : public VantelActionBase {
public:
  AddPercentageAction(OptionRow& row, float delta) : row(row), delta(delta) {}
  void executeAction() override;
  OptionRow& row;
  float delta;
};

class SetGammaAction : public VantelActionBase {
public:
  explicit SetGammaAction(OptionRow& row) : row(row) {}
  void executeAction() override;
  OptionRow& row;
};

class SetVolumeAction : public VantelActionBase {
public:
  SetVolumeAction(OptionRow& row, bool music) : row(row), music(music) {}
  void executeAction() override;
  OptionRow& row;
  bool music;
};

class SwitchQualityAction : public VantelActionBase {
public:
  SwitchQualityAction(OptionRow& row, bool next) : row(row), next(next) {}
  void executeAction() override;
  OptionRow& row;
  bool next;
};

class SwitchLanguageAction : public VantelActionBase {
public:
  SwitchLanguageAction(OptionRow& row, bool next) : row(row), next(next) {}
  void executeAction() override;
  OptionRow& row;
  bool next;
};

class ApplySettingsAction : public VantelActionBase {
public:
  explicit ApplySettingsAction(Options& screen) : screen(screen) {}
  void executeAction() override { screen.applyAndLeave(); }
  Options& screen;
};

class QuitOptionsAction : public VantelActionBase {
public:
  void executeAction() override { Options::leave(); }
};
