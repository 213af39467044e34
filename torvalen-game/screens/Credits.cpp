/*
 * Builds the scrolling credits screen and runs it frame by frame. The constructor creates a list
 * of CreditsSection objects, each a centred title with optional name lines and an optional logo,
 * at a fixed negative offset from the bottom edge. Entering Shown registers the screen for the
 * per-frame callback and sets restart, so the next frame calls resetPositions on every section and
 * later frames move them all up with scroll. When the section marked last scrolls out it fires its
 * callback, which sets restart again, so the credits loop until accept, back or the left mouse
 * button leaves to the main menu.
 */
#include "screens/Credits.h"

#include "engine/Vision.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelStateMachine.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/gui/VantelScreenManager.h"
#include "vehicles/VantelInputManager.h"

using S = VantelStates;
using L = VantelLocalizedStrings;

namespace {
// Below a title, the first line; then one line after the other.
constexpr float kFirstLineGap = 80.0f;
constexpr float kLineGap = 60.0f;

// The current resolution in pixels, which resetPositions and scroll use once the widgets are no
// longer anchored to an edge.
float screenW() {
  return float(Vision::Video.GetXRes());
}
float screenH() {
  return float(Vision::Video.GetYRes());
}

// Detaches a widget from edge anchoring, so its x and y act as absolute screen pixels, and marks
// it changed.
template <class Policy> void unanchor(Policy& p) {
  p.xEdge = ScreenEdge::Unanchored;
  p.yEdge = ScreenEdge::Unanchored;
  p.changed = true;
}
} // namespace

// --- CreditsSection --------------------------------------------------------------

CreditsSection::CreditsSection(L::Enum titleID, float offset, VantelFont::Enum titleFont, bool titleColour)
    : yOffset(offset) {
  title.setFont(titleFont);
  title.setStringID(titleID);
  title.setAlignment(TextAlignment::Center);
  title.scaleWithResolution = true;
  title.fadeTime = Vantel::MenuBlendTime;
  title.alphaBlender.setTime(Vantel::MenuBlendTime);
  title.setRelativeXPos(ScreenEdge::Center, 0.0f);
  title.setRelativeYPos(ScreenEdge::Bottom, yOffset);
  // Only titles that ask for colour get the title colour; the rest keep their font's default.
  if (titleColour) {
    title.color.setRGB(Vantel::VantelTitleColor.r, Vantel::VantelTitleColor.g, Vantel::VantelTitleColor.b);
    title.changed = true;
  }
}

void CreditsSection::addLine(const char* text) {
  VSmartPtr<Line> line = new Line(100);
  // Names a size below their titles, so that the fixed line gap leaves air
  // between them.
  line->setFont(VantelFont::Small);
  line->setText(text);
  line->setAlignment(TextAlignment::Center);
  line->setRelativeXPos(ScreenEdge::Center, xOffset);
  // Each line sits a fixed gap below the previous one: the third line of the section at -980 gets
  // -980 - 80 - 2 * 60 = -1180.
  line->setRelativeYPos(ScreenEdge::Bottom, yOffset - kFirstLineGap - kLineGap * float(lines.size()));
  lines.push_back(line);
}

void CreditsSection::addLogo(const char* textureFile) {
  VSmartPtr<Logo> logo = new Logo(100);
  logo->scaleToScreen = true;
  logo->loadTexture(textureFile);
  logo->scaleToResolution();
  // The logo is centred on the column and on the section's offset, not placed by its corner.
  logo->setRelativeXPos(ScreenEdge::Center, xOffset - logo->getSizeX() * 0.5f);
  logo->setRelativeYPos(ScreenEdge::Bottom, yOffset - logo->getSizeY() * 0.5f);
  logos.push_back(logo);
}

// The distance of the credits column's centre from the right screen edge: 600 reference pixels, or
// 400 during the outro, scaled by the horizontal resolution factor. The manager is checked first
// so that this works before the state machine exists.
float CreditsSection::columnOffset() {
  const bool outro =
      VantelStateMachine::sGlobalManager && VantelStateMachine::GlobalManager().isStateSet(S::Outro);
  return (outro ? 400.0f : 600.0f) * VantelScreenManager::sXResolutionFactor;
}

// A width centred on the column that ends EdgeMargin short of the right screen edge, so fitted
// text does not run off it.
float CreditsSection::columnWidth() {
  return 2.0f * (columnOffset() - EdgeMargin * VantelScreenManager::sXResolutionFactor);
}

void CreditsSection::fade(bool show) {
  auto blend = [show](VantelGUIObjectAlphaBlenderPolicy& p) { show ? p.fadeIn() : p.fadeOut(); };
  blend(title);
  for (auto& line : lines)
    blend(*line);
  for (auto& logo : logos)
    blend(*logo);
}

// Mirrors the anchored placement in absolute pixels.
void CreditsSection::resetPositions() {
  // From here on the section places its widgets itself.
  const float h = screenH(), x = screenW() - columnOffset();
  unanchor(title);
  // With a 1080-pixel screen and an offset of -300 the title starts at y = 1380, 300 pixels below
  // the bottom edge; scroll lowers y from there.
  title.y = h - yOffset;
  FrontEndScreen::fitToRoom(title, columnWidth());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    unanchor(*lines[k]);
    FrontEndScreen::fitToRoom(*lines[k], columnWidth());
    lines[k]->x = x;
    // Same spacing as addLine, but counted downward from the title in screen pixels.
    lines[k]->y = h - yOffset + kFirstLineGap + kLineGap * float(k);
  }
  for (auto& logo : logos) {
    unanchor(*logo);
    logo->x = x;
    logo->y = h - yOffset;
  }
}

void CreditsSection::scroll(float dt) {
  // Only the last section tests ScrolledOut. It fires its callback instead of moving, and Credits
  // answers by setting restart, so the next frame repositions every section.
  if (last && title.y <= ScrolledOut) {
    Vantel::fireWithoutData(*this);
    return;
  }
  // The column's x is recomputed each frame, so switching between credits and outro moves it at
  // once.
  const float x = screenW() - columnOffset();
  // The speed is scaled by the vertical resolution factor, so a pass takes the same time at any
  // resolution.
  const float dy = VantelScreenManager::sYResolutionFactor * Speed * dt;
  title.x = x;
  title.y -= dy;
  title.changed = true;
  for (auto& line : lines) {
    line->x = x;
    line->y -= dy;
    line->changed = true;
  }
  for (auto& logo : logos) {
    logo->x = x - logo->getSizeX() * 0.5f;
    logo->y -= dy;
    logo->changed = true;
  }
}

// --- Credits ---------------------------------------------------------------------

namespace {
// The logos of the game, its studio, its publisher and the emblems of the
// story's acts.
constexpr const char* kGameLogo = "textures/gui/credits/logo_torvalen.dds";
constexpr const char* kStudioLogo = "textures/gui/credits/logo_brindlemoor.dds";
constexpr const char* kPublisherLogo = "textures/gui/credits/logo_halvard.dds";
constexpr const char* kEmblems[4] = {
    "textures/gui/credits/emblem_riverbed.dds", "textures/gui/credits/emblem_castle.dds",
    "textures/gui/credits/emblem_underground.dds", "textures/gui/credits/emblem_torvalen.dds"};
} // namespace

Credits::Credits() : FrontEndScreen(Hidden) {
  placeFullScreen(background, "textures/gui/credits/credit_bg.dds");

  const VantelFont::Enum M = VantelFont::Medium, Sm = VantelFont::Small;
  // Sections that show only a logo pass ERR_StringID as their title. Offsets grow more negative
  // down the list, so later sections start further below the screen.
  add(L::ERR_StringID, 0, M, false, {}, kGameLogo);
  add(L::ERR_StringID, -680, M, false, {}, kStudioLogo);
  add(L::Credits_Credits, -300, M, false);
  add(L::Credits_ThanksForPlaying, -500, M, false);
  add(L::Credits_Brindlemoor, -600, Sm, false);
  add(L::Credits_DevelopmentTeam, -880, M, false);
  add(L::Credits_ProjectManagement, -980, M, true, {"Ilse Vandermeer", "Tomasz Brecht"});
  add(L::Credits_Coding, -1246, M, true, {"Rune Abelsen", "Priya Kalhan"});
  add(L::Credits_AdditionalCoding, -1512, M, true, {"Jonas Feldkamp"});
  add(L::Credits_Gamedesign, -1720, M, true,
      {"Mirela Dobrev", "Oskar Lindholt", "Hanna Reisig", "Teodor Marsh"});
  add(L::Credits_ContentCreation, -2102, M, true,
      {"Elif Karaman", "Benedikt Horn", "Saoirse Quill", "Matteo Ravelli"});
  add(L::Credits_ArtDirection, -2484, M, true, {"Yuki Amberly"});
  add(L::Credits_Producer, -2692, M, true, {"Greta Holmquist"});
  add(L::Credits_Music, -2900, M, true, {"Leander Voss"});
  add(L::Credits_Sounddesign, -3108, M, true, {"Noor Haddad"});
  add(L::Credits_Tester, -3316, M, true,
      {"Aiko Brandt", "Felix Morrow", "Ines Carvalho", "Kasimir Wendt", "Lotte Sanders", "Milan Horak",
       "Nadia Petrenko", "Piet Dekker", "Rosa Albrecht", "Stefan Ilic", "Vera Lindgren"});
  add(L::Credits_SpecialThanks, -4104, M, true,
      {"The Brindlemoor families", "Everyone who played the early builds", "The riverside cafe crew",
       "Our patient neighbours", "Bruno, the office dog", "Coffee, in all its forms"});
  add(L::ERR_StringID, -4802, M, true, {}, kPublisherLogo);
  // The titles of this block are given as plain numbers and cast to string IDs in the loop below.
  const struct {
    int id;
    float offset;
    std::initializer_list<const char*> names;
  } publisher[] = {
      {524, -5002, {"Halvard Interactive"}},
      {525, -5210, {"Dagny Halvard", "Corin Ashby"}},
      {526, -5476, {"Wilma Strand"}},
      {527, -5684, {"Jasper Quincey"}},
      {528, -5892, {"Mona Kettering"}},
      {529, -6100, {"Tilde Ostrowski"}},
      {530, -6308, {"Babel Lane Studios"}},
      {531,
       -6516,
       {"Arvid Nyberg", "Celine Marchetti", "Dario Kovac", "Emma Thornbury", "Goran Vukic", "Heidi Lammers",
        "Ivo Stanek"}},
      {532, -7072, {"Quentin Hale"}},
      {533, -7280, {"Ottilie Brandner"}},
      {534, -7488, {"Levin Okafor"}},
      {535, -7696, {"Rasmus Kehl", "Selma Aydin"}},
  };
  for (const auto& p : publisher)
    add(L::Enum(p.id), p.offset, M, true, p.names);
  add(L::Credits_SpecialThanks, -7962, M, true,
      {"Agnes Wollner", "Bastian Reuter", "Clara Menendez", "Dmitri Albescu", "Edda Sorensen", "Fynn Carrow",
       "Gisela Harte", "Hugo Palmieri", "Ida Kowalczyk", "Jorinde Maas", "Kalle Brenner", "Linnea Fors",
       "Magnus Treadwell", "Nele Hoffstaedt", "Orla Finnegan", "Pavel Sedlacek", "The Riverbed racing club",
       "Everyone who ever honked at a buggy"});
  // The four emblems sit 100 pixels apart, from -9256 down to -9556.
  for (int i = 0; i < 4; ++i)
    add(L::ERR_StringID, -9256.0f - 100.0f * float(i), M, false, {}, kEmblems[i]);
  add(L::Credits_ToBeContinued, -9856, Sm, false);
  // Marks the disclaimer, the lowest section, as the one whose scroll-out starts the credits
  // again.
  add(L::Credits_Disclaimer, -10056, Sm, false).last = true;

  lastSection = sections.back().get();
  lastSection->RegisterCallback(this);
  setDefaultLocalState(Hidden);
  // The screen is shown both in the Credits state and in the Outro state.
  addStateSlot({S::Credits}, Shown, Hidden);
  addStateSlot({S::Outro}, Shown, Hidden);
  Vantel::VantelResolutionChanged.RegisterCallback(this);
}

Credits::~Credits() {
  // All registrations are dropped before the sections are destroyed, so no sender calls back into
  // a screen that is half torn down.
  Vantel::VantelCallback2.DeregisterCallback(this);
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
  if (lastSection)
    lastSection->DeregisterCallback(this);
  sections.clear();
}

CreditsSection& Credits::add(L::Enum titleID, float yOffset, VantelFont::Enum font, bool colour,
                             std::initializer_list<const char*> lines, const char* logo) {
  auto section = std::make_unique<CreditsSection>(titleID, yOffset, font, colour);
  for (const char* line : lines)
    section->addLine(line);
  if (logo)
    section->addLogo(logo);
  sections.push_back(std::move(section));
  return *sections.back();
}

void Credits::fadeScreen(bool show) {
  // During the outro the background stays faded out, so the credits run over what is beneath.
  if (show && !VantelStateMachine::GlobalManager().isStateSet(S::Outro))
    background.fadeIn();
  else
    background.fadeOut();
  for (auto& section : sections)
    section->fade(show);
}

void Credits::enterLocalState(int n) {
  if (n == Hidden) {
    Vantel::VantelCallback2.DeregisterCallback(this);
    fadeScreen(false);
    // The time and distance are logged only when a shown screen is left, not on the first entry
    // into Hidden.
    if (currentLocalState == Shown)
      Vision::Error.SystemMessage("Credits: left after %.1f s, %.0f pixels", double(shownTime),
                                  double(scrolled));
  } else if (n == Shown) {
    Vantel::VantelCallback2.RegisterCallback(this);
    // Positions are not set here; the first frame after entry does it through restart.
    restart = true;
    shownTime = scrolled = 0.0f;
    fadeScreen(true);
    // A key leaves them from now on.
    Vision::Error.SystemMessage("Credits: shown");
    if (VantelSoundManager::sGlobalManager)
      VantelSoundManager::sGlobalManager->triggerMusicCue("Cutscene_Outro");
  }
}

// Dispatches on the sender: the frame tick, the last section's scroll-out, or a change of
// resolution.
void Credits::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback2) {
    if (currentLocalState == Shown) {
      IVTimer* timer = Vision::GetTimer();
      // Without a timer the frame advances by zero and nothing moves.
      frameStep(timer ? timer->GetTimeDifference() : 0.0f);
    }
  } else if (data->m_pSender == lastSection) {
    restart = true;
  } else if (data->m_pSender == &Vantel::VantelResolutionChanged) {
    recentreFullScreen(background);
    // The sections place themselves from the screen's size: start again.
    restart = true;
  }
}

// Input is handled before restart and scrolling, so a press leaves even on the frame that
// repositions.
void Credits::frameStep(float dt) {
  if (VantelInputManager::sGlobalManager) {
    const PlayerInputState& input = VantelInputManager::GlobalManager().getInputState(PlayerNumber::Both);
    // Any one of the three inputs ends the credits at once.
    if (input.acceptPressed != 0.0f || input.backPressed != 0.0f || input.leftMousePressed != 0.0f) {
      background.fadeOut();
      for (auto& section : sections)
        section->fade(false);
      // Over the outro the story is over: its closing slides follow over the
      // main menu.
      VantelStateMachine& states = VantelStateMachine::GlobalManager();
      if (states.isStateSet(S::Outro))
        states.resetStates({S::Mainmenu, S::EndSlideshow});
      else
        states.resetStates({S::Mainmenu});
      return;
    }
  }
  if (restart) {
    for (auto& section : sections)
      section->resetPositions();
    restart = false;
    // A reset frame neither scrolls nor counts toward shownTime.
    return;
  }
  for (auto& section : sections)
    section->scroll(dt);
  shownTime += dt;
  // scrolled adds up the same per-frame distance that scroll applies, in screen pixels.
  scrolled += VantelScreenManager::sYResolutionFactor * CreditsSection::Speed * dt;
}
