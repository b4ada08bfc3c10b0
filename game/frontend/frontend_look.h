#pragma once
// The front end's look: colours, pictures painted once per interface system, and the
// builders of the widgets every screen uses (buttons, cards, coin counter, titles).
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_types.h"

namespace game::look {

inline constexpr engine::UiColor kGold = engine::Rgb(0xFFD34D);
inline constexpr engine::UiColor kInk = engine::Rgb(0x1A2233);
inline constexpr engine::UiColor kCard = engine::Rgb(0x263449);
inline constexpr engine::UiColor kGreen = engine::Rgb(0x2FD46B);
inline constexpr engine::UiColor kOrange = engine::Rgb(0xFF9F1C);
inline constexpr engine::UiColor kBlue = engine::Rgb(0x21A8FF);
inline constexpr engine::UiColor kRed = engine::Rgb(0xF0503C);
inline constexpr engine::UiColor kPurple = engine::Rgb(0x9B5DE5);
inline constexpr engine::UiColor kGrey = engine::Rgb(0x5A6578);

enum class Picture { Lock, Play, Video, Check, Gear, Back, Star, Tile, TileOpen, TileCurrent, Frame, FrameLit, Gift };
// A picture painted for the front end (white ones are tinted by the widget colour).
engine::UiSprite Sprite(engine::World& world, Picture picture);
engine::UiSprite CoinSprite(engine::World& world);

engine::Text& Shadowed(engine::Text& t, float alpha = 0.45f);
engine::Button& MenuButton(engine::World& world, engine::Object& parent, const std::string& name,
                           const engine::UiPlacement& place, const std::string& label, engine::UiColor color,
                           float fontSize = 32);
// A button with an icon on its left and a label beside it.
engine::Button& IconButton(engine::World& world, engine::Object& parent, const std::string& name,
                           const engine::UiPlacement& place, const std::string& label, engine::UiColor color,
                           const engine::UiSprite& icon, float fontSize = 28);
engine::UiImage& Card(engine::World& world, engine::Object& parent, const std::string& name,
                      const engine::UiPlacement& place, engine::UiColor color = kCard);
engine::Text& Title(engine::World& world, engine::Object& parent, const std::string& name,
                    const engine::UiPlacement& place, const std::string& text, float size = 56);
// A pill with the coin picture and an amount; returns the amount label.
engine::Text& CoinCounter(engine::World& world, engine::Object& parent, const std::string& name,
                          const engine::UiPlacement& place, const std::string& amount);
// A dimmed full-screen backdrop that catches taps (a modal screen's root).
engine::Object& ModalRoot(engine::World& world, engine::Object& parent, const std::string& name, float dim = 0.6f);

}  // namespace game::look
