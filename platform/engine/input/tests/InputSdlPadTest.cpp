/*
 * Runs the SDL input backend against SDL's virtual joysticks. The fixture initialises
 * VInputBackendSDL and installs it in VInputDeviceManagerPC. Tests attach virtual game controllers
 * and set their buttons and axes through SDL, then call frame(), which runs
 * VInputDeviceManagerPC::Update to poll them into the VJoypad slots. Controllers are tracked by
 * instance id, and their opened handles are kept so TearDown can close and detach them before
 * removing the backend.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "engine/input/VInputBackendSDL.h"
#include "engine/input/VInputDeviceManagerPC.h"
#include "engine/input/VInputMap.h"

// The SDL backend with SDL's virtual game controllers: polling, slots,
// hot-plug and rumble, as with real pads.
namespace {
// Holds the low and high motor speeds of every rumble request, in the order they came.
struct RumbleLog {
  std::vector<std::pair<Uint16, Uint16>> calls;
};

// Rumble callback for a virtual joystick: it appends the request to the RumbleLog passed as
// userdata and returns 0.
int rumble(void* userdata, Uint16 low, Uint16 high) {
  static_cast<RumbleLog*>(userdata)->calls.emplace_back(low, high);
  return 0;
}

class InputSdlPadTest : public ::testing::Test {
protected:
  // init must succeed, but when the game controller subsystem is not running the test is skipped
  // instead of failing.
  void SetUp() override {
    ASSERT_TRUE(backend.init());
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0)
      GTEST_SKIP() << "SDL game controllers are not available here: " << SDL_GetError();
    VInputDeviceManagerPC::setBackend(&backend);
  }
  // Handles are closed before the virtual devices are detached, and the backend is removed from
  // the manager before it is deinitialised.
  void TearDown() override {
    for (SDL_Joystick* j : m_handles)
      SDL_JoystickClose(j);
    for (SDL_JoystickID id : m_attached)
      detach(id);
    VInputDeviceManagerPC::setBackend(nullptr);
    backend.deInit();
  }

  // Plugs in a virtual controller; returns its instance id.
  SDL_JoystickID attach(RumbleLog* log = nullptr) {
    // The description is zeroed, then given every controller axis and button so that any
    // SDL_CONTROLLER_* value can be set. A rumble callback is installed only when a log is given.
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual pad";
    desc.userdata = log;
    desc.Rumble = log ? rumble : nullptr;
    // Attaching yields a device index, which shifts as devices come and go. The instance id taken
    // from the opened handle stays fixed, so that is what callers get.
    int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* j = SDL_JoystickOpen(index);
    m_handles.push_back(j);
    SDL_JoystickID id = SDL_JoystickInstanceID(j);
    m_attached.push_back(id);
    return id;
  }

  void detach(SDL_JoystickID id) {
    // Device indexes shift after each detach, so the index for the instance id is looked up anew
    // each time.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id)
        SDL_JoystickDetachVirtual(i);
    }
    std::erase(m_attached, id);
  }

  SDL_Joystick* handle(SDL_JoystickID id) { return SDL_JoystickFromInstanceID(id); }

  void frame() { VInputDeviceManagerPC::Update(); }

  VInputBackendSDL backend;

private:
  std::vector<SDL_Joystick*> m_handles;
  std::vector<SDL_JoystickID> m_attached;
};
} // namespace

TEST_F(InputSdlPadTest, ControllersArePolledIntoThePadControls) {
  SDL_JoystickID id = attach();
  frame();
  VJoypad& pad = VInputDeviceManagerPC::GetPad(0);
  ASSERT_TRUE(pad.IsActive());
  EXPECT_FALSE(VInputDeviceManagerPC::GetPad(1).IsActive());

  SDL_Joystick* j = handle(id);
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_START, 1);
  // LEFTX at -16384 gives control 16 the value 16384/32767, about 0.5. LEFTY at -32768 reads 1 on
  // control 14, and the full right trigger reads 1 on control 23.
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, -16384);
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  frame();
  struct Case {
    unsigned control;
    float value;
  } cases[] = {{10, 1.0f}, {4, 1.0f},  {11, 0.0f}, {16, 16384.0f / 32767.0f}, {17, 0.0f}, {14, 1.0f},
               {15, 0.0f}, {23, 1.0f}, {22, 0.0f}};
  for (const Case& c : cases)
    EXPECT_NEAR(pad.GetRawControlValue(c.control), c.value, 1e-4f) << c.control;

  VInputMap map(1, 1);
  map.MapInputDeviceControlValue(0, 0, pad, 16, 0.25f);
  // The map applies the 0.25 dead zone to that value, giving (0.50002 - 0.25) / 0.75, about
  // 0.3334, read without another frame.
  EXPECT_NEAR(map.GetTriggerState(0), (16384.0f / 32767.0f - 0.25f) / 0.75f, 1e-4f);
}

TEST_F(InputSdlPadTest, PadsFillFreeSlotsAndReadZeroWhenUnplugged) {
  SDL_JoystickID first = attach();
  frame();
  SDL_JoystickID second = attach();
  frame();
  // The second controller goes to slot 1 because slot 0 is taken, and B on it is control 11 of pad
  // 1.
  SDL_JoystickSetVirtualButton(handle(second), SDL_CONTROLLER_BUTTON_B, 1);
  frame();
  EXPECT_TRUE(VInputDeviceManagerPC::GetPad(0).IsActive());
  EXPECT_FLOAT_EQ(VInputDeviceManagerPC::GetPad(1).GetRawControlValue(11), 1.0f);

  SDL_JoystickSetVirtualButton(handle(first), SDL_CONTROLLER_BUTTON_A, 1);
  frame();
  EXPECT_FLOAT_EQ(VInputDeviceManagerPC::GetPad(0).GetRawControlValue(10), 1.0f);
  detach(first);
  frame();
  // After the detach, slot 0 reads inactive, and its controls drop to 0 although A was held.
  EXPECT_FALSE(VInputDeviceManagerPC::GetPad(0).IsActive());
  EXPECT_FLOAT_EQ(VInputDeviceManagerPC::GetPad(0).GetRawControlValue(10), 0.0f);
  EXPECT_TRUE(VInputDeviceManagerPC::GetPad(1).IsActive()); // the second keeps its slot

  SDL_JoystickID third = attach();
  frame();
  // The third controller fills the freed slot 0, which Y on control 13 shows.
  SDL_JoystickSetVirtualButton(handle(third), SDL_CONTROLLER_BUTTON_Y, 1);
  frame();
  EXPECT_FLOAT_EQ(VInputDeviceManagerPC::GetPad(0).GetRawControlValue(13), 1.0f); // the free slot
}

TEST_F(InputSdlPadTest, MotorSpeedsReachTheControllersRumble) {
  RumbleLog log;
  attach(&log);
  frame();
  VJoypad& pad = VInputDeviceManagerPC::GetPad(0);
  // Motor speeds reach the controller's rumble at once, without a frame, and the stop at 0, 0 is
  // passed on too.
  pad.SetMotorSpeeds(0xFFFF, 0x5555);
  pad.SetMotorSpeeds(0, 0);
  VInputDeviceManagerPC::GetPad(1).SetMotorSpeeds(0xAAAA, 0xAAAA); // no pad there: nothing
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[0], std::make_pair(Uint16(0xFFFF), Uint16(0x5555)));
  EXPECT_EQ(log.calls[1], std::make_pair(Uint16(0), Uint16(0)));
}
