// The replay session with OpenCV on one thread: an ROI copy, warpAffine, LUT, transform and an
// unsharp mask from GaussianBlur and addWeighted.
#include "QzReplayBenchPeers.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <functional>

namespace tessel {

namespace qz_bench {

void openCvInit()
{
    // From here on, every OpenCV call in this process runs on one thread.
    cv::setNumThreads(1);
}

bool openCvRunSession(const RGBAImage& input, const PeerSession& session, std::vector<double>* milliseconds,
                      RGBAImage* output, std::string* error)
{
    milliseconds->clear();
    try {
        // The Mat wraps the input's bytes without copying. Nothing writes to them, because the
        // first step clones before any change.
        cv::Mat image(input.height, input.width, CV_8UC4, const_cast<std::uint8_t*>(input.pixels.data()));
        // Each figure covers the step's whole body, including the allocation of its result.
        auto timed = [&](const std::function<void()>& step) {
            const auto start = std::chrono::steady_clock::now();
            step();
            milliseconds->push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        };
        timed([&] {
            // The clone puts the region into its own contiguous memory, so the crop, like the
            // other steps, really produces pixels.
            image = image(cv::Rect(session.cropX, session.cropY, session.cropWidth, session.cropHeight)).clone();
        });
        timed([&] {
            // The kept size is truncated to whole pixels, matching the floor in peerSession.
            const int width = int(image.cols / session.scale), height = int(image.rows / session.scale);
            cv::Mat rotation =
                cv::getRotationMatrix2D(cv::Point2f(image.cols / 2.0f, image.rows / 2.0f), session.angleDegrees, 1.0);
            // The translation is shifted by half the size change, so the source's centre lands on
            // the output's centre. For example, 3600 columns kept as 3300 moves x by -150.
            rotation.at<double>(0, 2) += (width - image.cols) / 2.0;
            rotation.at<double>(1, 2) += (height - image.rows) / 2.0;
            cv::Mat rotated;
            cv::warpAffine(image, rotated, rotation, cv::Size(width, height), cv::INTER_LINEAR);
            image = rotated;
        });
        auto curve = [&](const std::array<std::uint8_t, 256>& table) {
            // A four-channel table maps each channel by its own column. Alpha's column is the
            // identity, so alpha passes unchanged.
            cv::Mat lut(1, 256, CV_8UC4);
            for (int i = 0; i < 256; ++i) lut.at<cv::Vec4b>(0, i) = {table[i], table[i], table[i], std::uint8_t(i)};
            cv::Mat mapped;
            cv::LUT(image, lut, mapped);
            image = mapped;
        };
        timed([&] { curve(session.brightness); });
        timed([&] { curve(session.contrast); });
        timed([&] {
            const std::array<float, 9>& m = session.saturation;
            // The 4 x 4 form applies the 3 x 3 matrix to r, g and b and passes alpha through.
            // cv::transform saturates each result to a byte.
            const cv::Matx44f matrix(m[0], m[1], m[2], 0, m[3], m[4], m[5], 0, m[6], m[7], m[8], 0, 0, 0, 0, 1);
            cv::Mat saturated;
            cv::transform(image, saturated, matrix);
            image = saturated;
        });
        timed([&] {
            cv::Mat blurred, sharpened;
            // A kernel size of 0 x 0 lets OpenCV derive the kernel from the sigma.
            cv::GaussianBlur(image, blurred, cv::Size(0, 0), session.sharpenSigma);
            // 1.5 x image - 0.5 x blur, saturated into bytes.
            cv::addWeighted(image, 1.5, blurred, -0.5, 0, sharpened);
            image = sharpened;
        });
        output->width = image.cols;
        output->height = image.rows;
        // The image is a newly allocated, continuous Mat here, so total() x 4 is its full byte
        // count.
        output->pixels.assign(image.data, image.data + image.total() * 4);
        return true;
    } catch (const cv::Exception& exception) {
        *error = exception.what();
        return false;
    }
}

}  // namespace qz_bench

}  // namespace tessel
