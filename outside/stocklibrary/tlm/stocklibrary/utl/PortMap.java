// The system root's port map, as every program of the driver applies it: a well-known port is
// reached on the port that the host profile's [network] "ports" names ("80:18080, 161:16161").
package tlm.stocklibrary.utl;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.List;

public final class PortMap {
    private PortMap() {}

    /** The port that `port` is reached on; `port` itself when the profile maps it nowhere. */
    public static int mapOut(int port) {
        Path profile = systemRoot().resolve("profile.ini");
        List<String> lines;
        try {
            lines = Files.readAllLines(profile, StandardCharsets.UTF_8);
        } catch (IOException | SecurityException unreadable) {
            return port;
        }
        boolean inNetwork = false;
        for (String raw : lines) {
            String line = raw.trim();
            if (line.startsWith("[")) {
                inNetwork = line.equalsIgnoreCase("[network]");
                continue;
            }
            int equals = line.indexOf('=');
            if (!inNetwork || equals < 0 || !line.substring(0, equals).trim().equalsIgnoreCase("ports")) continue;
            for (String entry : line.substring(equals + 1).split(",")) {
                String[] pair = entry.trim().split(":");
                if (pair.length != 2) continue;
                try {
                    int from = Integer.parseInt(pair[0].trim()), to = Integer.parseInt(pair[1].trim());
                    if (from == port && to >= 1 && to <= 65535) return to;
                } catch (NumberFormatException skipped) {
                    // an entry that is not two ports is skipped
                }
            }
        }
        return port;
    }

    /** $TLM_ROOT, else $XDG_DATA_HOME/tlm, else ~/.local/share/tlm. */
    private static Path systemRoot() {
        String root = System.getenv("TLM_ROOT");
        if (root != null && !root.isEmpty()) return Paths.get(root);
        String data = System.getenv("XDG_DATA_HOME");
        if (data != null && !data.isEmpty()) return Paths.get(data, "tlm");
        return Paths.get(System.getProperty("user.home"), ".local", "share", "tlm");
    }
}
