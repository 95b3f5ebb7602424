// The client's command line: REQUEST_ID DEVICE_URL [-l LOG_LEVEL] [-o OUTPUT_FORM] OUTPUT.
package tlm.stocklibrary.ask;

import java.net.URI;
import java.net.URISyntaxException;
import java.nio.file.Path;
import java.nio.file.Paths;

public final class Arguments {
    /** The only output form: the stock library as the device keeps it. */
    public static final int OUTPUT_FORM_DOCUMENT = 2;

    private final int requestId;
    private final URI deviceUrl;
    private final int logLevel;
    private final Path output;

    private Arguments(int requestId, URI deviceUrl, int logLevel, Path output) {
        this.requestId = requestId;
        this.deviceUrl = deviceUrl;
        this.logLevel = logLevel;
        this.output = output;
    }

    public int requestId() { return requestId; }
    public URI deviceUrl() { return deviceUrl; }
    public int logLevel() { return logLevel; }
    public Path output() { return output; }

    /** Throws IllegalArgumentException, naming what is wrong. */
    public static Arguments parse(String[] args) {
        if (args.length < 3) throw new IllegalArgumentException("usage: REQUEST_ID DEVICE_URL [-l N] [-o N] OUTPUT");
        int requestId = number(args[0], "request id");
        URI url;
        try {
            url = new URI(args[1]);
        } catch (URISyntaxException bad) {
            throw new IllegalArgumentException("not a URL: " + args[1]);
        }
        if (!"http".equals(url.getScheme()) || url.getHost() == null || url.getRawPath() == null
                || !(url.getRawPath().isEmpty() || url.getRawPath().equals("/")) || url.getRawQuery() != null) {
            throw new IllegalArgumentException("not a device address: " + args[1]);
        }
        int logLevel = 0;
        int form = OUTPUT_FORM_DOCUMENT;
        int at = 2;
        while (at < args.length - 1) {
            String option = args[at];
            if (at + 1 >= args.length - 1) throw new IllegalArgumentException("option without a value: " + option);
            if (option.equals("-l")) logLevel = number(args[at + 1], "log level");
            else if (option.equals("-o")) form = number(args[at + 1], "output form");
            else throw new IllegalArgumentException("unknown option: " + option);
            at += 2;
        }
        if (form != OUTPUT_FORM_DOCUMENT) throw new IllegalArgumentException("unknown output form: " + form);
        Path output = Paths.get(args[args.length - 1]);
        if (!output.isAbsolute()) throw new IllegalArgumentException("the output must be an absolute path");
        return new Arguments(requestId, url, logLevel, output);
    }

    private static int number(String text, String what) {
        try {
            int value = Integer.parseInt(text);
            if (value < 0) throw new NumberFormatException();
            return value;
        } catch (NumberFormatException bad) {
            throw new IllegalArgumentException("not a " + what + ": " + text);
        }
    }
}
