-- Internal messages, one row per message and recipient.

CREATE TABLE FZOAInfo (
    OAInfoNo            {identity},
    SendOperaterID      VARCHAR(20) NOT NULL,
    ReceiveOperaterID   VARCHAR(20) NOT NULL,
    SendTime            {datetime},
    SendSubject         VARCHAR(200),
    SendMsg             TEXT,
    Flag                INTEGER DEFAULT 0,
    ReceiveTime         {datetime}
);

CREATE INDEX IX_FZOAInfo_Receive ON FZOAInfo (ReceiveOperaterID, Flag);

-- Notices every operator reads. AfficheMan is the poster's name as shown; AfficheUserNo is who may
-- change the notice (two operators may share a name).
CREATE TABLE FZAffiche (
    AfficheNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    AfficheDate         {datetime},
    AfficheMan          VARCHAR(50),
    AfficheUserNo       VARCHAR(20),
    AfficheSubject      VARCHAR(200),
    AfficheContent      TEXT
);

-- Personal memos, seen only by their owner; ExcuteFlag 1 once done.
CREATE TABLE FZMemory (
    FZMemoryNo          VARCHAR(20) NOT NULL PRIMARY KEY,
    UserNo              VARCHAR(20) NOT NULL,
    MemoryDate          {datetime},
    ExcutDate           {datetime},
    MemoryContent       TEXT,
    ExcuteFlag          INTEGER DEFAULT 0
);

CREATE INDEX IX_FZMemory_User ON FZMemory (UserNo, ExcutDate);
