#pragma once
// The main window's view of the program's logon: connected or not, and
// logging off.
class TDBObjectProvider;

class TDBFacade {
public:
    void SetDBObjectFactory(TDBObjectProvider* provider) { DBObjectFactory = provider; }

    // Closes the connection and stops the tunnel; true when the connection
    // is closed afterwards (also without any provider).
    bool Logoff();
    bool IsConnected() const;

private:
    TDBObjectProvider* DBObjectFactory = nullptr;
};
