/*
 * Makes random UUIDs with libuuid and prints them as upper-case text.
 */
#include "Foundation/NSUUID.h"

#include <uuid/uuid.h>

namespace tessel {

std::shared_ptr<NSUUID> NSUUID::UUID()
{
    auto u = NSObject::create<NSUUID>();
    uuid_generate_random(u->bytes_.data());
    return u;
}

std::string NSUUID::UUIDString() const
{
    // Holds 36 characters plus the terminating null.
    char text[37];
    uuid_unparse_upper(bytes_.data(), text);
    return text;
}

}  // namespace tessel
