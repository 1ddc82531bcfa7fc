-- From 1.7: notices, memos, customer records and lookups, and the retail back office.

CREATE TABLE IF NOT EXISTS FZAffiche (
    AfficheNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    AfficheDate         {datetime},
    AfficheMan          VARCHAR(50),
    AfficheUserNo       VARCHAR(20),
    AfficheSubject      VARCHAR(200),
    AfficheContent      TEXT
);

CREATE TABLE IF NOT EXISTS FZMemory (
    FZMemoryNo          VARCHAR(20) NOT NULL PRIMARY KEY,
    UserNo              VARCHAR(20) NOT NULL,
    MemoryDate          {datetime},
    ExcutDate           {datetime},
    MemoryContent       TEXT,
    ExcuteFlag          INTEGER DEFAULT 0
);

CREATE INDEX IF NOT EXISTS IX_FZMemory_User ON FZMemory (UserNo, ExcutDate);

CREATE TABLE IF NOT EXISTS KHContactMeans (
    CMeansNo            VARCHAR(20) NOT NULL PRIMARY KEY,
    CMeansName          VARCHAR(60) NOT NULL UNIQUE,
    Memo                VARCHAR(200),
    SysFlag             INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS KHContactKind (
    CKindNo             VARCHAR(20) NOT NULL PRIMARY KEY,
    CKindNAme           VARCHAR(60) NOT NULL UNIQUE,
    Memo                VARCHAR(200),
    SysFlag             INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS KHBChanceLevel (
    ChanceLevelNo       VARCHAR(20) NOT NULL PRIMARY KEY,
    ChanceLeveName      VARCHAR(60) NOT NULL UNIQUE,
    Memo                VARCHAR(200),
    SysFlag             INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS KHBInterviewType (
    InteviewTypeNo      VARCHAR(20) NOT NULL PRIMARY KEY,
    InteviewTypeName    VARCHAR(60) NOT NULL UNIQUE,
    Memo                VARCHAR(200),
    SysFlag             INTEGER DEFAULT 0
);

-- One row per client and destination operator of a share ("共享") or a move ("转移").
CREATE TABLE IF NOT EXISTS KHOPChange (
    KHOPChangeNo        VARCHAR(20) NOT NULL PRIMARY KEY,
    ChangeDate          {datetime},
    ClientNo            VARCHAR(20) NOT NULL REFERENCES JBClient (ClientNo),
    OldOpName           VARCHAR(50),
    NewOpName           VARCHAR(50),
    Reasons             TEXT,
    ChangeType          VARCHAR(10) NOT NULL
);
CREATE INDEX IF NOT EXISTS IX_KHOPChange_Client ON KHOPChange (ClientNo);
