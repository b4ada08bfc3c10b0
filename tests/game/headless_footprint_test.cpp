// A runtime that draws nothing (headless runs, these tests) lays the interface out but
// paints none of its pictures: no atlas page of a few MB behind a menu nobody sees.
#include <gtest/gtest.h>

#include "engine/ui/ui_system.h"
#include "game/frontend/frontend_scenes.h"
#include "tests/game/frontend_fixture.h"

namespace {

using testing_support::FrontendTest;

class HeadlessFootprintTest : public FrontendTest {};

TEST_F(HeadlessFootprintTest, TheMenuIsLaidOutWithoutPaintingItsPictures) {
  store().SetInt("FirstTimePrivacy", 1);
  LoadMenu();
  Frames(30);
  engine::UiSystem& ui = *world().service<engine::UiSystem>();
  EXPECT_FALSE(ui.sprites().painting());
  EXPECT_GT(ui.sprites().pageCount(), 0u) << "the menu's panels have their places";
  std::size_t rgba = 0;
  for (const auto& [id, tex] : ui.textures().all())
    if (tex.format == engine::UiPixelFormat::Rgba8) rgba += tex.pixels.size();
  EXPECT_LT(rgba, 512u * 1024u) << "interface pictures painted with nothing to draw them";
}

}  // namespace
