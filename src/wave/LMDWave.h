// The wave player component and the wave image it holds.
#pragma once

#include "Classes.h"

class TLMDWave {};

class TLMDWaveComp : public TComponent {
public:
    using TComponent::TComponent;
    TLMDWave& Wave() { return wave_; }

private:
    TLMDWave wave_;
};
