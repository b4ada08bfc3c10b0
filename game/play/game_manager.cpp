#include "game/play/game_manager.h"

#include <nlohmann/json.hpp>

#include "engine/core/object.h"
#include "game/play/play_links.h"
#include "game/vehicle/bike_control.h"

namespace game {

engine::WorldInstance<GameManager> GameManager::instance;

void GameManager::OnCreate() { instance = this; }
void GameManager::OnStart() {}
void GameManager::OnFrame() {}

engine::Routine GameManager::GenerateLevel() { co_return; }
engine::Routine GameManager::StartLevelCounting() { co_return; }
void GameManager::CutsceneCompleted() {}
void GameManager::SpawnBike() {}
void GameManager::ActiveBikeControls(bool) {}
void GameManager::StartingCameActive(bool) {}
void GameManager::OneActive() {}
void GameManager::TwoActive() {}
void GameManager::ThreeActive() {}
void GameManager::UnActiveCounter() {}
void GameManager::PlayBGSource(int, bool) {}
void GameManager::PlaySFX(int) {}
void GameManager::PlayBgSong(bool) {}
void GameManager::ButtonActions(std::string name) { StartRoutine(HandleButtonAction(std::move(name))); }
void GameManager::PopUpMsg(std::string) {}
engine::Routine GameManager::AnimateRigidbody(engine::WeakRef<engine::Rigidbody>, float, float, float) { co_return; }
void GameManager::AllPannelOff() {}
void GameManager::LoadScenes(int, bool) {}
engine::Routine GameManager::LoadAsynchornouslly(int, bool) { co_return; }
void GameManager::LoadLevel(int) {}
engine::Routine GameManager::GameOver(bool, float) { co_return; }
void GameManager::CompletedFun(bool) {}
engine::Routine GameManager::CompleteLevel() { co_return; }
void GameManager::LevelAnimations() {}
engine::Routine GameManager::ScoreUpdater(int, int, TextRef, float) { co_return; }
engine::Routine GameManager::TotalRewardUpdater(int, TextRef, int, int, float, ObjectRef) { co_return; }
void GameManager::LevelUnocked() {}
void GameManager::InWaterGameEnd() {}
void GameManager::Repos() {}
engine::Routine GameManager::Revive() { co_return; }
void GameManager::ReviveVideoCompleted() {}
engine::Routine GameManager::NosPressedDown() { co_return; }
engine::Routine GameManager::NosPressedUp() { co_return; }
engine::Routine GameManager::ShaderWork() { co_return; }
engine::Routine GameManager::CamFieldOfView(float, float) { co_return; }
engine::Routine GameManager::DoFadeIn(float) { co_return; }
engine::Routine GameManager::AnimateRigidbodyDrag(engine::WeakRef<engine::Rigidbody>, float, float) { co_return; }
engine::Object* GameManager::playerObject() const { return activePlayer ? &activePlayer->object() : nullptr; }
int GameManager::playerHealth() const {
  auto* rules = FindLink<VehicleRulesLink>(playerObject());
  return rules ? rules->health() : 0;
}
void GameManager::Inspect(nlohmann::json&) const {}
engine::Routine GameManager::HandleButtonAction(std::string) { co_return; }
engine::Routine GameManager::FinishSequence() { co_return; }
engine::Routine GameManager::Repostion() { co_return; }
engine::Routine GameManager::RepostionFromWater() { co_return; }
void GameManager::DoubleReward() {}
void GameManager::NitroDown() {}
void GameManager::NitroUp() {}
void GameManager::WriteHealth() {}
void GameManager::SetVehicleSoundsMuted(bool) {}

}  // namespace game
