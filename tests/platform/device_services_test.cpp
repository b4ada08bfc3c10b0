/*
 * Pins down which addresses count as web addresses, and how the recording device services treat
 * refused addresses, a failing system and a quit request.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/device_services.h"

namespace {

TEST(WebAddress, OnlyHttpAndHttpsWithAHostPass) {
  // The scheme matches in either case. Refused are other schemes, a missing scheme or host, and
  // spaces, line breaks or non-ASCII bytes anywhere in the address.
  const std::pair<const char*, bool> cases[] = {
      {"https://stuntbike.example.com/privacy", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM/a?b=c#d", true},
      {"https://play.google.com/store/apps/details?id=com.example.stuntbike", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"https://", false},
      {"https:///path", false},
      {"https://exa mple.com", false},
      {"https://example.com/\n--new-window", false},
      {"https://example.com/\xc3\xa9", false},
      {"--help", false},
      {"", false},
      {"example.com", false},
  };
  for (auto [address, ok] : cases) EXPECT_EQ(engine::IsWebAddress(address), ok) << address;
}

TEST(DeviceServices, RefusedAddressesNeverReachTheSystem) {
  engine::log::SetQuiet(true);
  engine::RecordingDeviceServices d;
  EXPECT_FALSE(d.OpenURL("file:///home"));
  EXPECT_TRUE(d.OpenURL("https://example.com"));
  d.failOpen = true;
  EXPECT_FALSE(d.OpenURL("https://example.com/again"));  // the system said no: reported, not hidden
  // Three calls leave one entry: neither the refused address nor the one that failed to open is
  // recorded.
  ASSERT_EQ(d.opened.size(), 1u);
  EXPECT_EQ(d.opened[0], "https://example.com");
  EXPECT_FALSE(d.quitRequested());
  d.Quit();
  EXPECT_TRUE(d.quitRequested());
  engine::log::SetQuiet(false);
}

}  // namespace
