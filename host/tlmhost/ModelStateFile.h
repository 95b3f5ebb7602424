// ModelStateFile: the saved state of a printer's data model in a file, for `tlmhost model
// settings --save-state` and `--from-state`.
#pragma once

#include <memory>
#include <string>

#include "DataModelIds.h"

class ApplicationFeatureServicesBase;
class CXString;
class DataModelManager;
class ProductStringLoader;

namespace tlm::host {

/// Writes the whole state of the model (capabilities, current settings, the four default sets,
/// the active defaults) to `path` (a path of this machine or a Windows path with a drive letter),
/// behind a header that checks it, through the host's safe writer: whole or not at all, devices,
/// FIFOs and folders refused, a link written through. Secret values are sealed for the current
/// user. std::runtime_error naming the path when the file cannot be written.
void SaveModelState(DataModelManager& manager, std::string const& path);

/// A model built from the state in `path`, with no data source taking part. std::runtime_error
/// naming the path when it cannot be read, or its header does not check, or it does not hold
/// valid saved state.
std::unique_ptr<DataModelManager> LoadModelState(std::string const& path, DataModelIds::DataModelModeEnum mode,
                                                 CXString const& dataFilesRoot, ProductStringLoader& loader,
                                                 ApplicationFeatureServicesBase* applicationServices);

/// Imports the state in `path` into a populated model, replacing what it holds, as saved settings
/// are imported; the same errors as LoadModelState.
void ImportModelState(DataModelManager& manager, std::string const& path);

}  // namespace tlm::host
