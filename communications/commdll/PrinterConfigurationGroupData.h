// PrinterConfigurationGroupData: the configuration group of a WSD printer, of which nothing is kept.
#pragma once

/// Present when the device answered the group; carries no data.
class PrinterConfigurationGroupData {};
