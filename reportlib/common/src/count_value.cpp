/*
 * Values counted units: divided by the purchase-unit factor, times the costing method's cost,
 * rounded to two places.
 */
#include "count_value.h"

#include "ravadodo/text.h"

double PhysicalCountValue(const records::TagProduct& product, double units, char costing) {
  return NumRound(NumDivide(units, product.purchaseUnitFactor) * product.CostByMethod(costing), 2);
}
