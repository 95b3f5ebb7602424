// SettingsValidatorProblem: the problem records of the settings validator.
#include "SettingsValidatorProblem.h"

#include "ListOfFeaturesSettingsReference.h"

// Stores what the settings validator found as immutable context in the base record, while the
// derived record adds a kind that can be changed later through its setter.
SettingsValidatorProblem::SettingsValidatorProblem(FeatureIdWithContext const& collection,
                                                   SharedListReference const& list, SharedPath const& offending)
    : m_collection(collection), m_list(list), m_offending(offending) {}

SettingsValidatorProblem::~SettingsValidatorProblem() = default;

UnsupportedFeatureProblem::UnsupportedFeatureProblem(FeatureIdWithContext const& collection,
                                                     SharedListReference const& list, SharedPath const& offending,
                                                     int kind)
    : SettingsValidatorProblem(collection, list, offending), m_iKind(kind) {}

UnsupportedFeatureProblem::~UnsupportedFeatureProblem() = default;
