#pragma once
// What the game asks of the device besides drawing, sound and input: opening a web
// page, a short vibration, keeping the screen awake, the swap interval, and quitting.
// The windowed runner installs DesktopDeviceServices; headless runs and tests install
// RecordingDeviceServices, which only records what was asked (no browser opens).
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// True for an absolute http or https address with a host and only printable ASCII
// without spaces: the only kind of address the game hands to the system.
bool IsWebAddress(std::string_view address);

class DeviceServices {
public:
  virtual ~DeviceServices() = default;

  // Opens `address` in the system browser, without a shell. Anything but a web address
  // (IsWebAddress) is refused: nothing opens, one log line says why, and it returns false.
  bool OpenURL(std::string_view address);
  // A short buzz (a game controller's rumble on the desktop).
  virtual void Vibrate() = 0;
  // Screen never dims or sleeps while `on`.
  virtual void KeepScreenOn(bool on) = 0;
  // Frames tied to the display refresh while `on`.
  virtual void SetVSync(bool on) = 0;
  // Asks the application to end; the runners stop after the current frame.
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // The runner took the request another way (the browser build goes back to the menu).
  void CancelQuit() { quitRequested_ = false; }

protected:
  // Called only with a checked web address; returns whether the system took it.
  virtual bool OpenWebAddress(const std::string& address) = 0;

private:
  bool quitRequested_ = false;
};

// The desktop: SDL opens the browser (xdg-open, started directly), rumbles the first
// game controller, turns the screen saver off and sets the GL swap interval.
class DesktopDeviceServices : public DeviceServices {
public:
  void Vibrate() override;
  void KeepScreenOn(bool on) override;
  void SetVSync(bool on) override;

protected:
  bool OpenWebAddress(const std::string& address) override;
};

// Headless runs and tests: remembers every request in order, opens and changes nothing.
class RecordingDeviceServices : public DeviceServices {
public:
  std::vector<std::string> opened;  // addresses that passed the check, the last kKeptOpened
  static constexpr std::size_t kKeptOpened = 64;
  int vibrations = 0;
  int keepScreenOnCalls = 0;
  bool screenKeptOn = false;
  int vsyncCalls = 0;
  bool vsync = true;
  // Tests: the system refuses to open addresses (no browser installed).
  bool failOpen = false;

  void Vibrate() override { ++vibrations; }
  void KeepScreenOn(bool on) override {
    ++keepScreenOnCalls;
    screenKeptOn = on;
  }
  void SetVSync(bool on) override {
    ++vsyncCalls;
    vsync = on;
  }

protected:
  bool OpenWebAddress(const std::string& address) override;
};

}  // namespace engine
