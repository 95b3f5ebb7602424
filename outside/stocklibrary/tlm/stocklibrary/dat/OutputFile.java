// The output file, written through a temporary file beside it and renamed into place, so that
// it is whole or absent.
package tlm.stocklibrary.dat;

import java.io.IOException;
import java.nio.channels.FileChannel;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;

public final class OutputFile {
    private OutputFile() {}

    public static void writeWhole(Path output, byte[] bytes) throws IOException {
        Path folder = output.toAbsolutePath().getParent();
        Path temporary = Files.createTempFile(folder, ".stock-library-", ".tmp");
        try {
            try (FileChannel channel = FileChannel.open(temporary, StandardOpenOption.WRITE)) {
                ByteBuffer buffer = ByteBuffer.wrap(bytes);
                while (buffer.hasRemaining()) channel.write(buffer);
                channel.force(true);
            }
            Files.move(temporary, output, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
        } finally {
            Files.deleteIfExists(temporary);
        }
    }
}
