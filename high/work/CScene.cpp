/*
 * Empty defaults for a scene's hooks, with Update returning 0.
 */
#include "high/work/CScene.h"

CScene::~CScene() = default;

void CScene::Init() {}

void CScene::Term() {}

int CScene::Update() { return 0; }

void CScene::Draw() {}
