// The client's messages on its error stream: level 0 only errors, 1 and above also progress.
package tlm.stocklibrary.utl;

public final class Log {
    private final int level;

    public Log(int level) { this.level = level; }

    public void error(String message) { System.err.println("stock-library client: " + message); }

    public void info(String message) {
        if (level > 0) System.err.println("stock-library client: " + message);
    }
}
