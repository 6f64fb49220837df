/*
 * Defines the two shared boolean constants and a counted number that stores its value as a double.
 * The booleans are made by makeBoolean and handed to DispatchShutdown to be freed at unload.
 * Numbers come from CFNumberCreate and live by retain and release.
 */
#include "CoreText/CFBase.h"

#include "CTInternal.h"
#include "Dispatch/DispatchShutdown.h"

namespace tessel {

namespace {

// The object is handed to DispatchShutdown, which frees it when the plugin unloads.
CFBoolean* makeBoolean(bool value)
{
    auto* b = DispatchShutdown::freedAtUnload(new CFBoolean);
    b->value = value;
    return b;
}

}  // namespace

// Never released: like the platform's, they live as long as the process (or the plugin).
const CFBooleanRef kCFBooleanTrue = makeBoolean(true);
const CFBooleanRef kCFBooleanFalse = makeBoolean(false);

bool CFBooleanGetValue(CFBooleanRef boolean)
{
    return boolean && boolean->value;
}

// Any type other than kCFNumberDoubleType is read as a float; a null value pointer answers null.
CFNumberRef CFNumberCreate(const void*, CFNumberType type, const void* value)
{
    if (!value) return nullptr;
    auto* number = new CFNumber;
    number->value = type == kCFNumberDoubleType ? *static_cast<const double*>(value)
                                                : double(*static_cast<const float*>(value));
    return number;
}

CFNumberRef CFRetain(CFNumberRef number)
{
    if (number) const_cast<CFNumber*>(number)->retain();
    return number;
}

void CFRelease(CFNumberRef number)
{
    if (number) const_cast<CFNumber*>(number)->release();
}

// Writes a double, or narrows to float for any other type. It answers false only when the number
// or the destination is null.
bool CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value)
{
    if (!number || !value) return false;
    if (type == kCFNumberDoubleType)
        *static_cast<double*>(value) = number->value;
    else
        *static_cast<float*>(value) = float(number->value);
    return true;
}

}  // namespace tessel
