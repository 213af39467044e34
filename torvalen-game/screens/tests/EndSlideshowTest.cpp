// The slides after the story's last level: which slide files are taken, how
// presses step through them (a held button counts once, also one held from
// the screen before) and the way back to the main menu, also without any
// slide.
#include <gtest/gtest.h>

#include <fstream>

#include "MenuTestSupport.h"
#include "engine/input/VMousePC.h"
#include "engine/render/VDdsImage.h"
#include "screens/EndSlideshow.h"

namespace {

using S = VantelStates;

class Slideshow : public MenuTest {
protected:
  void TearDown() override {
    if (!skipped) {
      show.reset();
      Vision::File.RemoveDataDirectory(slides.str().c_str());
      Vision::Mouse.reset();
    }
    MenuTest::TearDown();
  }
  // Slide files of these numbers, searched before the build's own; a number
  // in `broken` is a file that is no texture.
  void writeSlides(std::initializer_list<int> numbers, std::initializer_list<int> broken = {}) {
    std::filesystem::create_directories(slides / "textures/slides");
    VDdsImage image;
    image.width = image.height = 4;
    image.rgba.assign(4 * 4 * 4, 200);
    const std::vector<std::uint8_t> bytes = image.encode();
    auto path = [this](int n) {
      char name[64];
      std::snprintf(name, sizeof name, "textures/slides/slide%02i.dds", n);
      return slides / name;
    };
    for (int n : numbers)
      std::ofstream(path(n), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    for (int n : broken)
      std::ofstream(path(n)) << "no picture";
    Vision::File.AddDataDirectory(slides.str().c_str(), false);
  }
  void build() {
    show = std::make_unique<EndSlideshow>();
    show->loadSlides();
  }
  void mouse(bool down) {
    Vision::Mouse.setButton(31, down);
    Vision::Mouse.latchFrame();
    step();
  }
  void accept() {
    menuInput().acceptPressed = 1.0f;
    step();
    menuInput().acceptPressed = 0.0f;
    step();
  }
  int visibleSlides() {
    int n = 0;
    for (auto& slide : show->slides)
      n += slide->getAlpha() > 0.0f;
    return n;
  }

  TempFolder slides;
  std::unique_ptr<EndSlideshow> show;
};

TEST_F(Slideshow, TakesTheNumberedSlidesUpToTheFirstGap) {
  writeSlides({0, 1, 2, 4, 6}, {3});
  build();
  EXPECT_EQ(show->getSlideCount(), 5);
  // The slide that is no texture stays in the show without a picture.
  EXPECT_EQ(show->slides[3]->texture, nullptr);
  EXPECT_NE(show->slides[4]->texture, nullptr);
  EXPECT_EQ(show->getLocalState(), EndSlideshow::Hidden);
}

TEST_F(Slideshow, EachPressShowsTheNextSlideAndTheLastReturnsToTheMainMenu) {
  writeSlides({0, 1, 2}, {3});
  build();
  ASSERT_EQ(show->getSlideCount(), 4);
  enter({S::Mainmenu, S::EndSlideshow});
  // The first slide comes by itself.
  EXPECT_EQ(show->getCurrentSlide(), 0);
  EXPECT_EQ(visibleSlides(), 1);
  // A held button steps once; the next step needs it let go first.
  mouse(true);
  steps(30);
  EXPECT_EQ(show->getCurrentSlide(), 1);
  mouse(false);
  accept();
  EXPECT_EQ(show->getCurrentSlide(), 2);
  steps(40);
  EXPECT_EQ(visibleSlides(), 3); // the earlier ones stay under the new one
  // The slide without a picture still takes its press.
  accept();
  EXPECT_EQ(show->getCurrentSlide(), 3);
  EXPECT_TRUE(current() == (VantelGlobalStates{S::Mainmenu, S::EndSlideshow}));
  accept();
  EXPECT_TRUE(current() == VantelGlobalStates{S::Mainmenu}) << describe(current());
  steps(40);
  EXPECT_EQ(show->getLocalState(), EndSlideshow::Hidden);
  EXPECT_EQ(visibleSlides(), 0);
  EXPECT_FALSE(show->isShowingSlides());

  // Shown again, it starts over.
  enter({S::Mainmenu, S::EndSlideshow});
  EXPECT_EQ(show->getCurrentSlide(), 0);
  EXPECT_TRUE(show->isShowingSlides());
}

TEST_F(Slideshow, AButtonStillHeldFromTheResultsDoesNotSkipTheFirstSlide) {
  writeSlides({0, 1});
  build();
  mouse(true);
  enter({S::Mainmenu, S::EndSlideshow});
  EXPECT_EQ(show->getCurrentSlide(), 0);
  mouse(false);
  steps(5);
  EXPECT_EQ(show->getCurrentSlide(), 0);
  mouse(true);
  EXPECT_EQ(show->getCurrentSlide(), 1);
}

TEST_F(Slideshow, WithoutAnySlideTheMainMenuComesBackAtOnce) {
  Vision::File.RemoveDataDirectory(TORVALEN_BUILD_DATA_DIR);
  build();
  Vision::File.AddDataDirectory(TORVALEN_BUILD_DATA_DIR);
  EXPECT_EQ(show->getSlideCount(), 0);
  enter({S::Mainmenu, S::EndSlideshow});
  EXPECT_TRUE(current() == VantelGlobalStates{S::Mainmenu}) << describe(current());
  EXPECT_EQ(show->getLocalState(), EndSlideshow::Hidden);
}

} // namespace
