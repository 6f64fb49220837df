/*
 * Reads zip archives through minizip's unzip API. zipFileWithFileName opens an archive for reading
 * only; locate and goTo move minizip's current-entry cursor; getCurrentFileInZipInfo describes the
 * entry under the cursor; readCurrentFileInZip opens that entry as a stream over the same handle.
 * Each cursor call throws QZ_ZipException once the archive is closed or when minizip fails, and
 * returns false only at the end of the entry list. close frees the handle and is also run by the
 * destructor.
 */
#include "TesselSDK/ZipStreams/QZ_ZipFile.h"

#include "Foundation/NSString.h"
#include "TesselSDK/ZipStreams/QZ_ZipException.h"

#include <unzip.h>

#include <ctime>
#include <mutex>

namespace tessel {

std::shared_ptr<QZ_ZipFile> QZ_ZipFile::zipFileWithFileName(const std::string& fileName, ZipFileMode mode)
{
    return NSObject::create<QZ_ZipFile>(&QZ_ZipFile::initWithFileName, fileName, mode);
}

void QZ_ZipFile::initWithFileName(const std::string& fileName, ZipFileMode mode)
{
    fileName_ = fileName;
    // Any mode other than unzip throws before anything is opened, so no object ever holds a handle
    // for writing.
    if (mode != ZipFileModeUnzip)
        throw QZ_ZipException(UNZ_PARAMERROR, NSStringWithFormat("Can't open '%@' for writing", fileName));
    unzFile_ = unzOpen64(fileName.c_str());
    if (!unzFile_) throw QZ_ZipException(UNZ_BADZIPFILE, NSStringWithFormat("Can't open '%@'", fileName));
}

QZ_ZipFile::~QZ_ZipFile()
{
    close();
}

void QZ_ZipFile::close()
{
    // Nulling the handle makes a second close do nothing, and every later cursor call throws as
    // closed.
    if (unzFile_) unzClose(unzFile_);
    unzFile_ = nullptr;
}

bool QZ_ZipFile::locateFileInZip(const std::string& fileNameInZip)
{
    if (!unzFile_) throw QZ_ZipException(UNZ_PARAMERROR, NSStringWithFormat("'%@' is closed", fileName_));
    // The 1 asks minizip for a case-sensitive name comparison; a name that is not found returns
    // false rather than throwing.
    int result = unzLocateFile(unzFile_, fileNameInZip.c_str(), 1);
    if (result == UNZ_END_OF_LIST_OF_FILE) return false;
    if (result != UNZ_OK)
        throw QZ_ZipException(result, NSStringWithFormat("Error in going to '%@' in the zipfile", fileNameInZip));
    return true;
}

bool QZ_ZipFile::goToFirstFileInZip()
{
    if (!unzFile_) throw QZ_ZipException(UNZ_PARAMERROR, NSStringWithFormat("'%@' is closed", fileName_));
    int result = unzGoToFirstFile(unzFile_);
    // An archive with no entries returns false here.
    if (result == UNZ_END_OF_LIST_OF_FILE) return false;
    if (result != UNZ_OK)
        throw QZ_ZipException(result, NSStringWithFormat("Error in going to first file in zip in '%@'", fileName_));
    return true;
}

bool QZ_ZipFile::goToNextFileInZip()
{
    if (!unzFile_) throw QZ_ZipException(UNZ_PARAMERROR, NSStringWithFormat("'%@' is closed", fileName_));
    int result = unzGoToNextFile(unzFile_);
    if (result == UNZ_END_OF_LIST_OF_FILE) return false;
    if (result != UNZ_OK)
        throw QZ_ZipException(result, NSStringWithFormat("Error in going to next file in zip in '%@'", fileName_));
    return true;
}

std::shared_ptr<QZ_FileInZipInfo> QZ_ZipFile::getCurrentFileInZipInfo()
{
    if (!unzFile_) throw QZ_ZipException(UNZ_PARAMERROR, NSStringWithFormat("'%@' is closed", fileName_));
    // The buffer starts zeroed and minizip is given one byte less than its size, so the name
    // always stays terminated; a longer name is cut to 1023 bytes.
    char name[1024] = {};
    unz_file_info64 info{};
    int result = unzGetCurrentFileInfo64(unzFile_, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
    if (result != UNZ_OK)
        throw QZ_ZipException(result, NSStringWithFormat("Error in getting the current file info in '%@'", fileName_));
    ZipCompressionLevel level = ZipCompressionLevelNone;
    // Method 0 means stored, which reads as None. Otherwise bits 1–2 of the flag select the level:
    // 0 gives Default, 1 gives Best, and 2 or 3 give Fastest. For example, flag 0x4 gives (4 & 6)
    // / 2 = 2, which is Fastest.
    if (info.compression_method != 0) {
        switch ((info.flag & 0x6) / 2) {
        case 0: level = ZipCompressionLevelDefault; break;
        case 1: level = ZipCompressionLevelBest; break;
        default: level = ZipCompressionLevelFastest; break;
        }
    }
    std::tm when{};
    // minizip holds the full year while struct tm counts from 1900; the month is 0-based in both,
    // so it passes through unchanged. tm_isdst -1 lets mktime decide daylight time, and the result
    // is read as local time.
    when.tm_year = static_cast<int>(info.tmu_date.tm_year) - 1900;
    when.tm_mon = static_cast<int>(info.tmu_date.tm_mon);
    when.tm_mday = static_cast<int>(info.tmu_date.tm_mday);
    when.tm_hour = static_cast<int>(info.tmu_date.tm_hour);
    when.tm_min = static_cast<int>(info.tmu_date.tm_min);
    when.tm_sec = static_cast<int>(info.tmu_date.tm_sec);
    when.tm_isdst = -1;
    std::time_t seconds;
    {
        // mktime rereads the time zone, whose state the C library keeps process-wide: archives are
        // read on several workers at once.
        static std::mutex timeZone;
        std::lock_guard lock(timeZone);
        seconds = std::mktime(&when);
    }
    // mktime returns -1 when it cannot convert the date, and the record then gets 0.
    return QZ_FileInZipInfo::make(name, info.uncompressed_size, level, (info.flag & 1) != 0, info.compressed_size,
                                  Value::Date{seconds == -1 ? 0.0 : static_cast<double>(seconds)},
                                  static_cast<std::uint32_t>(info.crc));
}

std::shared_ptr<QZ_ZipReadStream> QZ_ZipFile::readCurrentFileInZip()
{
    // Reading the info first checks that the handle is open and supplies the entry name used in
    // the error and given to the stream. The stream receives the same minizip handle together with
    // self().
    auto info = getCurrentFileInZipInfo();
    int result = unzOpenCurrentFile(unzFile_);
    if (result != UNZ_OK)
        throw QZ_ZipException(result, NSStringWithFormat("Error in opening '%@' in the zipfile", info->name()));
    return QZ_ZipReadStream::make(unzFile_, info->name(), self());
}

}  // namespace tessel
