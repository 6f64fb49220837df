/*
 * A thin layer over the zip core's current-entry calls. make stores the handle, the entry's name
 * (used only in error messages) and the owner that keeps the handle alive; reads pull bytes from
 * the open entry, and finishedReading closes it.
 */
#include "TesselSDK/ZipStreams/QZ_ZipReadStream.h"

#include "Foundation/NSString.h"
#include "TesselSDK/ZipStreams/QZ_ZipException.h"

#include <unzip.h>

#include <climits>

namespace tessel {

std::shared_ptr<QZ_ZipReadStream> QZ_ZipReadStream::make(void* unzFile, std::string fileNameInZip,
                                                         std::shared_ptr<NSObject> owner)
{
    return NSObject::create<QZ_ZipReadStream>([&](QZ_ZipReadStream& s) {
        s.unzFile_ = unzFile;
        s.fileNameInZip_ = std::move(fileNameInZip);
        s.owner_ = std::move(owner);
    });
}

Value::Data QZ_ZipReadStream::readDataOfLength(std::size_t length)
{
    // Capped at INT_MAX because the zip core reports the count as an int. A 4096-byte request gets
    // a 4096-byte buffer.
    Value::Data buffer(std::min<std::size_t>(length, INT_MAX));
    int read = unzReadCurrentFile(unzFile_, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (read < 0)
        throw QZ_ZipException(read, NSStringWithFormat("Error in reading '%@' in the zipfile", fileNameInZip_));
    // Shrinks the buffer to the bytes actually read. At the entry's end this is 0, which gives the
    // empty data callers stop on.
    buffer.resize(static_cast<std::size_t>(read));
    return buffer;
}

void QZ_ZipReadStream::finishedReading()
{
    int result = unzCloseCurrentFile(unzFile_);
    if (result != UNZ_OK)
        throw QZ_ZipException(result, NSStringWithFormat("Error in closing '%@' in the zipfile", fileNameInZip_));
}

}  // namespace tessel
