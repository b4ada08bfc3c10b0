/*
 * Exercises the driver that finds widgets by path and acts on them as a finger would, then uses it
 * on the message popup. The driver's actions return an empty string on success and an error text
 * otherwise, so the checks compare against "". Success means the touch was delivered, not that the
 * named widget received it, which is why the tests also look at counters, lastHit and visibility.
 */
#include "engine/ui/message_popup.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::Comp;
using uitest::Ref;
using uitest::UiFixture;

namespace {

struct DriverFixture : UiFixture {
  int plays = 0, garage = 0;
  void SetUp() override {
    // The base SetUp has to run first: it creates the canvas the menu is attached to.
    UiFixture::SetUp();
    Object& menu = CreateStretched(world, *canvas, "Menu");
    CreateButton(world, menu, "Play", {UiAnchor::Center, {0, 0}, {240, 90}}, "PLAY")
        .onClick.AddListener([this] { ++plays; });
    CreateButton(world, menu, "Garage", {UiAnchor::Center, {0, 120}, {240, 90}}, "GARAGE")
        .onClick.AddListener([this] { ++garage; });
    CreateLabel(world, menu, "Coins", {UiAnchor::TopRight, {-20, 20}, {200, 50}}, "350", 30);
  }
};

TEST_F(DriverFixture, MissingPathIsReportedWithWhatIsThere) {
  std::string err = driver.Tap("Canvas/Menu/Plya");
  // The error quotes the full path asked for and names the widgets that do exist, so a typo can be
  // spotted from the message.
  EXPECT_NE(err.find("no widget at 'Canvas/Menu/Plya'"), std::string::npos) << err;
  EXPECT_NE(err.find("Play"), std::string::npos) << err;
  EXPECT_NE(err.find("Garage"), std::string::npos) << err;
  EXPECT_NE(driver.Press("Nothing/Here"), "");
  EXPECT_NE(driver.Drag("Canvas/Slider", {0, 0}, {1, 0}), "");
  std::string why;
  // ReadText hands back a value rather than an error string, so the reason for a failure comes out
  // through the second argument.
  EXPECT_FALSE(driver.ReadText("Canvas/Menu/Cions", &why));
  EXPECT_NE(why.find("Cions"), std::string::npos);
  EXPECT_EQ(plays + garage, 0);
}

TEST_F(DriverFixture, TapGoesThroughHitTesting) {
  EXPECT_EQ(driver.Tap("Canvas/Menu/Play"), "");
  EXPECT_EQ(plays, 1);
  // Hidden: the tap lands where the button would be, on nothing.
  world.Find("Canvas/Menu/Play")->SetActive(false);
  EXPECT_EQ(driver.Tap("Canvas/Menu/Play"), "");
  EXPECT_EQ(plays, 1);
  // Shows that the empty result above came from a tap that hit nothing.
  EXPECT_EQ(driver.lastHit(), nullptr);
  // Covered by a modal popup: the popup takes it.
  world.Find("Canvas/Menu/Play")->SetActive(true);
  MessagePopup& popup = BuildMessagePopup(world, *canvas);
  popup.Show("NOT ENOUGH COINS");
  EXPECT_EQ(driver.Tap("Canvas/Menu/Garage"), "");
  EXPECT_EQ(garage, 0);
  // Reading text skips hit testing, so the label under the popup can still be read.
  EXPECT_EQ(driver.ReadText("Canvas/Menu/Coins"), "350");
  EXPECT_EQ(driver.ReadText("Canvas/Menu/Play"), "PLAY");  // a button reads as its label
}

TEST_F(DriverFixture, PressAndReleaseHoldTheButton) {
  Object* playObj = world.Find("Canvas/Menu/Play");
  ASSERT_NE(playObj, nullptr);
  Button* play = &Comp<Button>(*playObj);
  EXPECT_EQ(driver.Press("Canvas/Menu/Play"), "");
  EXPECT_TRUE(play->pressed());
  EXPECT_NE(driver.Press("Canvas/Menu/Play"), "");  // already held
  EXPECT_EQ(driver.Release("Canvas/Menu/Play"), "");
  EXPECT_FALSE(play->pressed());
  EXPECT_NE(driver.Release("Canvas/Menu/Play").find("not pressed"), std::string::npos);
}

TEST_F(UiFixture, MessagePopupShowsTextAndHidesOnOk) {
  MessagePopup& popup = BuildMessagePopup(world, *canvas, "PopUpMsg");
  // The popup starts inactive, and Find still returns it.
  Object* root = world.Find("Canvas/PopUpMsg");
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(root->activeSelf());
  // Screens reach the label as the first child of the first child.
  Object* panel = root->child(0);
  ASSERT_NE(panel, nullptr);
  Object* message = panel->child(0);
  ASSERT_NE(message, nullptr);
  Text* label = message->GetComponent<Text>();
  ASSERT_NE(label, nullptr);
  popup.Show("Position Saved.");
  EXPECT_TRUE(popup.visible());
  EXPECT_EQ(driver.ReadText("Canvas/PopUpMsg/Panel/Message"), "Position Saved.");
  popup.Show("100 Coins Added.");
  // A second Show while the popup is up replaces the text in the same label, so a pointer to it
  // stays good.
  EXPECT_EQ(label->text, "100 Coins Added.");
  world.RunFor(0.5);  // the pop-in has finished
  EXPECT_EQ(driver.Tap("Canvas/PopUpMsg/Panel/OK"), "");
  EXPECT_FALSE(popup.visible());
}

TEST_F(UiFixture, MessagePopupCanHideItselfAfterAWhile) {
  MessagePopup& popup = BuildMessagePopup(world, *canvas);
  popup.autoHideSeconds = 1.5f;
  popup.Show("Level 3 Unlocked");
  // Times are counted from Show: at 1.0 s the 1.5 s limit is not reached, at 2.0 s it has passed.
  world.RunFor(1.0);
  EXPECT_TRUE(popup.visible());
  world.RunFor(1.0);
  EXPECT_FALSE(popup.visible());
}

}  // namespace
