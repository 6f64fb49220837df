/*
 * Builds a new array of the same length by applying a function to each element of an untyped array
 * in order.
 */
#include "TesselSDKImaging/QZCollectionUtils.h"

namespace tessel {

Value QZNSArrayMappedByFunction(const Value& array, const std::function<Value(const Value&)>& function) {
  const Value::Array* items = array.asArray();
  // An empty function also gives nil, as a non-array does.
  if (!items || !function) return {};
  Value::Array mapped;
  mapped.reserve(items->size());
  for (const Value& item : *items) {
    Value result = function(item);
    mapped.push_back(result.isNil() ? Value::null() : std::move(result));
  }
  return Value(std::move(mapped));
}

}  // namespace tessel
