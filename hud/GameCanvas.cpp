#include "hud/GameCanvas.h"

#include "engine/core/ComponentRegistry.h"

void GameCanvas::ClearRankSprite() {}
void GameCanvas::AddRankSprite(int, eng::GameObject*, float) {}
void GameCanvas::EndRankSprite(float) {}
void GameCanvas::StartEnding() {}
void GameCanvas::ShowEndBanner() {}
void GameCanvas::CreateClearGem(eng::Vec3) {}

HOLE_REGISTER_COMPONENT(GameCanvas)
