// Test helper: the integrator interfaces of a real data model that hand out the recording
// constraints integrator in place of the model's engines.
#pragma once

#include <memory>
#include <stdexcept>

#include "../../../../constraintengine/tests/RecordingConstraintsIntegrator.h"
#include "../ForwardingIntegratorInterfaces.h"

/// The integrator interfaces of a real data model (or of any that forward to one), with the recording constraints integrator; the
/// defaults can be made to fail.
class RecordingIntegrator : public ForwardingIntegratorInterfaces {
 public:
  explicit RecordingIntegrator(SourceDataIntegratorInterfaces& model)
      : ForwardingIntegratorInterfaces(model, constraints), m_model(model) {}
  bool failDefaults = false;
  recording_integrator::RecordingConstraintsIntegrator constraints;

  ListOfFeaturesRef GetDefaultSettings() override {
    if (failDefaults) throw std::runtime_error("the defaults cannot be written");
    return m_model.GetDefaultSettings();
  }

 private:
  SourceDataIntegratorInterfaces& m_model;
};
