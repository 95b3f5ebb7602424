// IConstraintsIntegrator: through it constraints of the first-generation language are added to
// the engine that implements them. Its thirty operations come with that engine; the MkII
// integrator's operations follow them.
#pragma once

class IConstraintsIntegrator {
 public:
  IConstraintsIntegrator() = default;
  /// Copies nothing: an integrator has no state of its own.
  IConstraintsIntegrator(IConstraintsIntegrator const&) {}
  IConstraintsIntegrator& operator=(IConstraintsIntegrator const&) { return *this; }
  virtual ~IConstraintsIntegrator() = default;
};
