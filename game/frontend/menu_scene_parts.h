#pragma once
// The pieces of the menu scene, each built under the menu canvas and wired into the
// menu controller (internal to the front end's scene builders).
#include <functional>
#include <string>

namespace engine {
class World;
class Object;
}  // namespace engine

namespace game {

class MenuHandler;

void BuildShowroom(engine::World& world, MenuHandler& menu);
void BuildGarageScreen(engine::World& world, engine::Object& parent, MenuHandler& menu);
void BuildLevelScreen(engine::World& world, engine::Object& parent, MenuHandler& menu);
void BuildDailyRewardWindow(engine::World& world, engine::Object& parent, MenuHandler& menu);

// A rewarded-video button: `action` is its reward action (a VideoReward on the button).
void OffersVideo(engine::Object& button, std::string name, std::function<void()> action);

// A button that sends a menu command when tapped.
void SendsCommand(engine::Object& button, const char* command);

}  // namespace game
