// The stock-library client: fetches a device's stock library over HTTP and writes it to the output
// file, whole or not at all. Arguments: REQUEST_ID DEVICE_URL [-l LOG_LEVEL] [-o OUTPUT_FORM] OUTPUT.
package tlm.stocklibrary;

import tlm.stocklibrary.ask.Arguments;
import tlm.stocklibrary.dat.OutputFile;
import tlm.stocklibrary.ops.StockLibraryRequest;
import tlm.stocklibrary.utl.Log;

public final class StockLibraryClient {
    private StockLibraryClient() {}

    /** Exit codes: 0 written, 1 wrong use, 2 the device did not give the library, 3 not written. */
    public static void main(String[] args) {
        Arguments arguments;
        try {
            arguments = Arguments.parse(args);
        } catch (IllegalArgumentException wrong) {
            System.err.println("stock-library client: " + wrong.getMessage());
            System.exit(1);
            return;
        }
        Log log = new Log(arguments.logLevel());
        byte[] library;
        try {
            library = new StockLibraryRequest(arguments.deviceUrl(), arguments.requestId(), log).fetch();
        } catch (java.io.IOException failed) {
            log.error("the device did not give its stock library: " + failed.getMessage());
            System.exit(2);
            return;
        }
        try {
            OutputFile.writeWhole(arguments.output(), library);
        } catch (java.io.IOException failed) {
            log.error("the output could not be written: " + failed.getMessage());
            System.exit(3);
            return;
        }
        log.info("wrote " + library.length + " bytes");
    }
}
