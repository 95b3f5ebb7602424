// The request for a device's stock library: one HTTP GET, bounded in time and size, no redirects.
package tlm.stocklibrary.ops;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.HttpURLConnection;
import java.net.URI;
import java.net.URISyntaxException;
import tlm.stocklibrary.utl.Log;
import tlm.stocklibrary.utl.PortMap;

public final class StockLibraryRequest {
    /** Where the device's web server keeps its stock library. */
    public static final String PATH = "/StockLibrary/ORStockLibrary.vdp";
    /** No stock library comes near this; a larger answer is refused. */
    public static final int MAXIMUM_BYTES = 64 * 1024 * 1024;
    private static final int CONNECT_MS = 10000;
    private static final int READ_MS = 30000;

    private final URI device;
    private final int requestId;
    private final Log log;

    public StockLibraryRequest(URI device, int requestId, Log log) {
        this.device = device;
        this.requestId = requestId;
        this.log = log;
    }

    /** The library's bytes; IOException when the device does not answer 200 with at most MAXIMUM_BYTES. */
    public byte[] fetch() throws IOException {
        URI uri;
        try {
            int port = PortMap.mapOut(device.getPort() < 0 ? 80 : device.getPort());
            uri = new URI("http", null, device.getHost(), port, PATH, null, null);
        } catch (URISyntaxException bad) {
            throw new IOException("no request for " + device);
        }
        log.info("request " + requestId + ": GET " + uri);
        HttpURLConnection connection = (HttpURLConnection) uri.toURL().openConnection();
        connection.setInstanceFollowRedirects(false);
        connection.setConnectTimeout(CONNECT_MS);
        connection.setReadTimeout(READ_MS);
        connection.setUseCaches(false);
        try {
            int status = connection.getResponseCode();
            if (status != HttpURLConnection.HTTP_OK) throw new IOException("HTTP status " + status);
            long length = connection.getContentLengthLong();
            if (length > MAXIMUM_BYTES) throw new IOException("answer of " + length + " bytes");
            try (InputStream body = connection.getInputStream()) {
                ByteArrayOutputStream bytes = new ByteArrayOutputStream();
                byte[] buffer = new byte[65536];
                for (int read; (read = body.read(buffer)) >= 0;) {
                    if (bytes.size() + read > MAXIMUM_BYTES) throw new IOException("answer too long");
                    bytes.write(buffer, 0, read);
                }
                return bytes.toByteArray();
            }
        } finally {
            connection.disconnect();
        }
    }
}
