/*
 * Builds an enemy's damage parameters by copying a boss table's rates and values into a fresh
 * record.
 */
#include "game/enemy/BossDamageTable.h"

#include <algorithm>
#include <iterator>

SEnemyDamageParam BossDamageParam(const SBossDamageTable& table) {
  SEnemyDamageParam param;
  std::copy(std::begin(table.kindRate), std::end(table.kindRate), param.damage.rates.classRate);
  std::copy(std::begin(table.typeRate), std::end(table.typeRate), param.damage.rates.typeRate);
  param.damage.ignore[0] = param.damage.ignore[1] = 0;
  // Has to follow the two copies above, because it duplicates the rates they filled.
  param.damage.guardRates = param.damage.rates;
  param.calc = SDamageCalcParam{table.hp, table.gauge1, table.gauge2};
  param.styleExp = table.bossResult;
  return param;
}
