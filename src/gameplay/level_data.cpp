/*
 * Clears a level's points so that SaveData can append fresh ones.
 */
#include "gameplay/level_data.h"

void LevelData::ResetData() { positions.clear(); }
