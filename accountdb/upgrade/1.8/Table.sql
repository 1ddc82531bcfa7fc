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

-- Point-of-sale tickets and cashier shifts, written by the front end. They carry no foreign keys to
-- master data: the counter must never be refused a sale, and the day-end check finds the rows
-- whose store, shop, assistant or goods has gone. TotalFlag is 1 once the day-end settled the
-- ticket; Null or 0 while it is pending. Quantities are base units; returns are negative lines.
CREATE TABLE IF NOT EXISTS QTSaleORder (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    StoreNo             VARCHAR(20),
    ShopNo              VARCHAR(20),
    EmployeeNo          VARCHAR(20),
    CashierNo           VARCHAR(20),
    Operator            VARCHAR(50),
    Amount              {money} DEFAULT 0,
    RealAmount          {money} DEFAULT 0,
    AdjustAmount        {money} DEFAULT 0,
    CashAmount          {money} DEFAULT 0,
    CardAmount          {money} DEFAULT 0,
    BankCardAmount      {money} DEFAULT 0,
    Card1Amount         {money} DEFAULT 0,
    CardCode            VARCHAR(40),
    TotalFlag           INTEGER,
    Memo                VARCHAR(200)
);
CREATE INDEX IF NOT EXISTS IX_QTSaleORder_TotalFlag ON QTSaleORder (TotalFlag);

CREATE TABLE IF NOT EXISTS QTSaleORderDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES QTSaleORder (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    Price               DOUBLE PRECISION DEFAULT 0,
    Discount            DOUBLE PRECISION,
    Amount              {money} DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE TABLE IF NOT EXISTS QTOnOverORder (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    ShopNo              VARCHAR(20),
    CashierNo           VARCHAR(20),
    OnTime              {datetime},
    OnBoxAmount         {money} DEFAULT 0,
    SaleAmount          {money} DEFAULT 0,
    GetAmount           {money} DEFAULT 0,
    OverTime            {datetime},
    OverAmount          {money} DEFAULT 0,
    CashAmount          {money} DEFAULT 0,
    CardAmount          {money} DEFAULT 0,
    BankCardAmount      {money} DEFAULT 0,
    Card1Amount         {money} DEFAULT 0
);
-- The follow-up records of each client.
CREATE TABLE IF NOT EXISTS KHContactMan (
    LinkManNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    ClientNo            VARCHAR(20) NOT NULL REFERENCES JBClient (ClientNo),
    LinkManCode         VARCHAR(20) NOT NULL,
    LinkManName         VARCHAR(50) NOT NULL,
    Department          VARCHAR(50),
    Sex                 VARCHAR(4),
    Duty                VARCHAR(50),
    BirthDate           {datetime},
    TelePhone           VARCHAR(50),
    MobilPhone          VARCHAR(50),
    Email               VARCHAR(100),
    QQ                  VARCHAR(30),
    MSN                 VARCHAR(100),
    Address             VARCHAR(200),
    Memo                VARCHAR(200),
    MainFlag            INTEGER DEFAULT 0,
    UNIQUE (ClientNo, LinkManCode)
);

CREATE TABLE IF NOT EXISTS KHContact (
    ContactNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    ClientNo            VARCHAR(20) NOT NULL REFERENCES JBClient (ClientNo),
    ContactDate         {datetime},
    CMeansNo            VARCHAR(20) REFERENCES KHContactMeans (CMeansNo),
    CKindNo             VARCHAR(20) REFERENCES KHContactKind (CKindNo),
    Content             TEXT,
    BackMsg             TEXT,
    NextDdate           {datetime},
    LinkManNo           VARCHAR(20) REFERENCES KHContactMan (LinkManNo)
);
CREATE INDEX IF NOT EXISTS IX_KHContact_Client ON KHContact (ClientNo);

CREATE TABLE IF NOT EXISTS KHSaleChance (
    SaleChanceNo        VARCHAR(20) NOT NULL PRIMARY KEY,
    ClientNo            VARCHAR(20) NOT NULL REFERENCES JBClient (ClientNo),
    Theme               VARCHAR(200),
    CreateDate          {datetime},
    PreDate             {datetime},
    PreAmount           {money} DEFAULT 0,
    DiffAmount          {money} DEFAULT 0,
    FinishFlag          INTEGER DEFAULT 0,
    Description         TEXT,
    ChanceLevelNo       VARCHAR(20) REFERENCES KHBChanceLevel (ChanceLevelNo),
    UserNo              VARCHAR(20),
    LinkManNo           VARCHAR(20) REFERENCES KHContactMan (LinkManNo)
);
CREATE INDEX IF NOT EXISTS IX_KHSaleChance_Client ON KHSaleChance (ClientNo);

-- The goods quoted in an opportunity, one line per goods item.
CREATE TABLE IF NOT EXISTS KHSaleChanceDetail (
    SaleChanceNo        VARCHAR(20) NOT NULL REFERENCES KHSaleChance (SaleChanceNo),
    GoodsNo             VARCHAR(20) NOT NULL REFERENCES JBGoods (GoodsNo),
    CPrice              DOUBLE PRECISION DEFAULT 0,
    Quantity            DOUBLE PRECISION DEFAULT 0,
    CAmount             {money} DEFAULT 0,
    WePrice             DOUBLE PRECISION DEFAULT 0,
    WeAmount            {money} DEFAULT 0,
    ClientPrice         DOUBLE PRECISION DEFAULT 0,
    ClientAmount        {money} DEFAULT 0,
    DiffAmount          {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (SaleChanceNo, GoodsNo)
);

CREATE TABLE IF NOT EXISTS KHServer (
    KHSeverNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    ClientNo            VARCHAR(20) NOT NULL REFERENCES JBClient (ClientNo),
    ServerDate          {datetime},
    ServerDays          DOUBLE PRECISION DEFAULT 0,
    ContactPhone        VARCHAR(50),
    MobilePohne         VARCHAR(50),
    ServerContent       TEXT,
    Method              TEXT,
    UserNo              VARCHAR(20),
    LinkManNo           VARCHAR(20) REFERENCES KHContactMan (LinkManNo)
);
CREATE INDEX IF NOT EXISTS IX_KHServer_Client ON KHServer (ClientNo);

CREATE TABLE IF NOT EXISTS KHInterview (
    InteviewNo          VARCHAR(20) NOT NULL PRIMARY KEY,
    ClientNo            VARCHAR(20) NOT NULL REFERENCES JBClient (ClientNo),
    InterviewDate       {datetime},
    InterViewTime       VARCHAR(20),
    InterviewContent    TEXT,
    BackMSG             TEXT,
    UserNo              VARCHAR(20),
    LinkManNo           VARCHAR(20) REFERENCES KHContactMan (LinkManNo),
    InteviewTypeNo      VARCHAR(20) REFERENCES KHBInterviewType (InteviewTypeNo)
);
CREATE INDEX IF NOT EXISTS IX_KHInterview_Client ON KHInterview (ClientNo);

CREATE TABLE IF NOT EXISTS KHCompact (
    CompactNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    ClientNo            VARCHAR(20) NOT NULL REFERENCES JBClient (ClientNo),
    EndorseDate         {datetime},
    ExcueDate           {datetime},
    EndDate             {datetime},
    CompactName         VARCHAR(200),
    CompactContent      TEXT,
    UserNo              VARCHAR(20),
    LinkManNo           VARCHAR(20) REFERENCES KHContactMan (LinkManNo)
);
CREATE INDEX IF NOT EXISTS IX_KHCompact_Client ON KHCompact (ClientNo);

CREATE TABLE IF NOT EXISTS KHStop (
    StopNo              VARCHAR(20) NOT NULL PRIMARY KEY,
    ClientNo            VARCHAR(20) NOT NULL REFERENCES JBClient (ClientNo),
    StopDate            {datetime},
    Reasons             TEXT
);
CREATE INDEX IF NOT EXISTS IX_KHStop_Client ON KHStop (ClientNo);
-- Cashiers and their rights, retail and mobile settings (fixed key), discount bands, top-ups and vouchers.
CREATE TABLE IF NOT EXISTS QTCashier (
    CashierNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    CashierCode         VARCHAR(20) NOT NULL UNIQUE,
    CashierName         VARCHAR(50),
    ShopNo              VARCHAR(20) REFERENCES QTShop (ShopNo),
    Password            VARCHAR(40),
    PremiumType         INTEGER DEFAULT 0,
    PremiumRate         DOUBLE PRECISION DEFAULT 0,
    SysFlag             INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_QTCashier_ShopNo ON QTCashier (ShopNo);

CREATE TABLE IF NOT EXISTS QTCashierRight (
    CashierNo           VARCHAR(20) NOT NULL REFERENCES QTCashier (CashierNo),
    RightID             INTEGER NOT NULL,
    PRIMARY KEY (CashierNo, RightID)
);

CREATE TABLE IF NOT EXISTS QTSysSet (
    SysSetNo            INTEGER NOT NULL PRIMARY KEY CHECK (SysSetNo = 1),
    Header              VARCHAR(100),
    HeaderExplain       VARCHAR(200),
    FooterExplain       VARCHAR(200),
    Footer              VARCHAR(200),
    PrintContent        VARCHAR(40),
    PrintDiscount       VARCHAR(1) DEFAULT '0',
    PrintCardNo         VARCHAR(1) DEFAULT '0',
    PrintOrderNo        VARCHAR(1) DEFAULT '0',
    PrintDisAmount      VARCHAR(1) DEFAULT '0',
    PrintPOSEmployee    VARCHAR(1) DEFAULT '0',
    AmountPoint         INTEGER DEFAULT 2,
    PerJFAmount         DOUBLE PRECISION DEFAULT 0,
    SPNotDiscount       VARCHAR(1) DEFAULT '0',
    VIPNotDiscount      VARCHAR(1) DEFAULT '0',
    Voucher             VARCHAR(1) DEFAULT '0'
);

CREATE TABLE IF NOT EXISTS QTCardDiscount (
    IntegralNo          VARCHAR(20) NOT NULL PRIMARY KEY,
    DownAmount          DOUBLE PRECISION,
    UpAmount            DOUBLE PRECISION,
    Discount            DOUBLE PRECISION
);

-- A top-up names its card by the printed number, as the front end does.
CREATE TABLE IF NOT EXISTS QTADDCardAmount (
    AddCardNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    CardsCode           VARCHAR(40) NOT NULL REFERENCES QTCards (CardsCode),
    EndAmount           {money},
    Amount              {money},
    AddDate             {datetime},
    Operator            VARCHAR(50)
);
CREATE INDEX IF NOT EXISTS IX_QTADDCardAmount_Card ON QTADDCardAmount (CardsCode);

CREATE TABLE IF NOT EXISTS QTVoucher (
    VoucherNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    VoucherCode         VARCHAR(40) NOT NULL UNIQUE,
    Amount              {money},
    BeginDate           {datetime},
    EndDate             {datetime},
    IsBack              INTEGER DEFAULT 0,
    IsWXTake            INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS MB_SysSet (
    SysSetNo            INTEGER NOT NULL PRIMARY KEY CHECK (SysSetNo = 1),
    RptLines            INTEGER,
    AddGoodsCount       INTEGER,
    Chart3D             VARCHAR(1) DEFAULT '0',
    ChartMonth          INTEGER DEFAULT 0,
    ChartQuantityTotal  INTEGER DEFAULT 0,
    ChartBar            INTEGER DEFAULT 0
);

-- Points added to or taken off member cards at the counter.
CREATE TABLE IF NOT EXISTS QTAddCardPoint (
    AddCardNo           VARCHAR(30) NOT NULL PRIMARY KEY,
    CardsCode           VARCHAR(40) NOT NULL REFERENCES QTCards (CardsCode),
    Point               DOUBLE PRECISION DEFAULT 0,
    AddDate             {datetime},
    CashierNo           VARCHAR(20),
    Memo                VARCHAR(200)
);
CREATE INDEX IF NOT EXISTS IX_QTAddCardPoint_Card ON QTAddCardPoint (CardsCode);
