#pragma once
#include <vector>

#include "engine/core/VisCallback_cl.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelImageAutoUnload.h"
#include "presentation/gui/VantelText.h"
#include "screens/FrontEndScreen.h"

// One block of the credits: a title, name lines or a logo. It starts its
// distance below the bottom edge and scrolls up with the others; the last
// block fires itself (as an engine callback) once its title has left the
// top of the screen.
class CreditsSection : public VisCallback_cl {
public:
  using Title = VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy>;
  using Line = VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelDynamicTextProviderPolicy>;
  using Logo = VantelImage<VantelGUIObjectAlphaBlenderPolicy>;
  // The last section's title at or above this y has left the screen.
  static constexpr float ScrolledOut = -300.0f;
  static constexpr float Speed = 100.0f; // layout pixels per second

  // `yOffset` is the distance below the bottom edge, as a negative number.
  CreditsSection(VantelLocalizedStrings::Enum titleID, float yOffset, VantelFont::Enum titleFont,
                 bool titleColour);

  void addLine(const char* text);
  void addLogo(const char* textureFile);
  void fade(bool show);
  // Moves everything up by dt seconds' worth; the last section instead
  // fires itself once it has scrolled out.
  void scroll(float dt);
  // Back to the start below the bottom edge.
  void resetPositions();
  // The column's centre: further right over the game at the end of the story.
  static float columnOffset();
  // What the column holds across, clear of the screen's edge (760 layout
  // pixels over the game): a wider title or line is drawn smaller, and no
  // logo is wider.
  static float columnWidth();
  static constexpr float EdgeMargin = 20.0f; // layout pixels

  Title title{100};
  std::vector<VSmartPtr<Line>> lines;
  std::vector<VSmartPtr<Logo>> logos;
  float xOffset = 0.0f;
  float yOffset;
  bool last = false;
};

// The credits: a column of sections scrolling up from below the screen,
// over a full-screen picture from the main menu, over the game itself at
// the end of the story. When the last section has left the top the list
// starts again; accept, back or a click return to the main menu (after the
// outro with the story's closing slides over it).
class Credits : public FrontEndScreen {
public:
  enum LocalState { Hidden = 0, Shown = 1 };

  Credits();
  ~Credits() override;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  // One frame of the shown screen, dt in game time.
  void frameStep(float dt);
  bool restartPending() const { return restart; }

  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> background{51};
  std::vector<std::unique_ptr<CreditsSection>> sections;

protected:
  void enterLocalState(int n) override;

private:
  void fadeScreen(bool show);
  CreditsSection& add(VantelLocalizedStrings::Enum titleID, float yOffset, VantelFont::Enum font, bool colour,
                      std::initializer_list<const char*> lines = {}, const char* logo = nullptr);

  CreditsSection* lastSection = nullptr;
  bool restart = false;
  // Game time and distance scrolled since the screen was shown.
  float shownTime = 0.0f;
  float scrolled = 0.0f;
};
