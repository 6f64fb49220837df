/*
 * Declares the local-contrast module, an edit with no parameters whose static name supplies the
 * localised title and whose instanceName forwards to it for callers holding any module.
 */
#pragma once
// The one-tap local contrast enhance.

#include "TesselSDKImaging/Modules/QZModule.h"

namespace tessel {

class QZLocalContrastEnhanceModule : public QZModule {
public:
    using QZModule::QZModule;
    static std::shared_ptr<QZLocalContrastEnhanceModule> make()
    {
        return NSObject::create<QZLocalContrastEnhanceModule>(&QZLocalContrastEnhanceModule::init);
    }

    // "Hi-Def", localised.
    static std::string name();
    std::string instanceName() const override { return name(); }

    void createProcessors(QZProcessorList& processors) override;
};

}  // namespace tessel
